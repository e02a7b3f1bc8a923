#pragma once
// The text sub bar's font field: the font of the selected text with an arrow, "FONT" below it;
// a tap opens the font panel. It follows the name-display controller's name updates, and the
// selection: another text picked, a text added or pasted, a font applied, another board.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/event_bus.h"

class FontPickerController;
class QLabel;

class FontCurrentSelectedNameWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 80;
    FontCurrentSelectedNameWidget(std::function<void()> onTap, bool enabled, QWidget* parent = nullptr);

    void setFieldEnabled(bool enabled);
    QString shownName() const;
    int rebuildCount() const { return _rebuilds; }
    QWidget* box() const { return _box; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    // Rebuilds when the selected text's font is not the one shown.
    void followSelection();
    std::function<void()> _onTap;
    bool _enabled;
    QPointer<FontPickerController> _controller;
    QWidget* _box;
    QLabel* _name;
    QLabel* _arrow;
    QLabel* _caption;
    int _rebuilds = 0;
    EventSubscription _selection;
};
