#pragma once
// Pieces the machine maintenance dialogs share (firmware update, parameter reset, device testing):
// the tips strip, the step button with its busy spinner, the help line, pictures and texts.
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

class QTimer;

namespace MaintenanceKit {

enum class TipKind { error, info, warning };

// The translation of a key.
QString key(const char* k);

// A one-line strip across the width: an icon and 12-point text in the kind's colours.
QWidget* tipsStrip(TipKind kind, const QString& text, QWidget* parent);

// Centred text.
QLabel* text(const QString& text, QWidget* parent, int pointSize = 14, QColor colour = QColor(0x3A, 0x40, 0x40),
             bool bold = false);

// A picture scaled into `size` (object name "picture", property "source").
QLabel* picture(const QString& path, QSize size, QWidget* parent);

// The grey help line: an icon in a ring, "UNABLE_TO_UPDATE" + "，" and the underlined link
// "MORE_INFORMATION" (object name "helpLink") that runs `onLink`.
QWidget* helpLine(std::function<void()> onLink, QWidget* parent);

// Runs `onClick` on a left click inside it.
class ClickArea : public QWidget {
public:
    ClickArea(std::function<void()> onClick, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> _onClick;
};

// The round 38 x 38 arrow button of the instruction carousels.
QWidget* arrowButton(bool left, std::function<void()> onPressed, QWidget* parent);

}  // namespace MaintenanceKit

// The step button: 140 x 32 (wider for a long title), fully rounded, 0xFF1ECAD3 (0xFFBAF6F1 when
// disabled), white 14-point title, a small white spinner before the title while busy.
class MaintenanceStepButton : public QWidget {
    Q_OBJECT
public:
    MaintenanceStepButton(const QString& title, std::function<void()> onPressed, bool enabled, bool busy,
                          QWidget* parent = nullptr);
    QString title() const { return _title; }
    bool isBusy() const { return _busy; }
    bool isActive() const { return _enabled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString _title;
    std::function<void()> _onPressed;
    bool _enabled;
    bool _busy;
    int _angle = 0;
    QTimer* _spin = nullptr;
};

// A dark translucent square with a turning white arc: the search button while it searches.
class MaintenanceBusySquare : public QWidget {
    Q_OBJECT
public:
    explicit MaintenanceBusySquare(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int _angle = 0;
};
