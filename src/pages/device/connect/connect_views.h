#pragma once
// The building blocks of the device connection screens: the step head and step button every device
// wizard shares, the selectable frame, the medium switch and the list of machines found. None talks
// to the driver service: each reports the user's choice through its owner's callback.
#include <QList>
#include <QWidget>
#include <functional>

#include "pages/device/connect/device_connect_model.h"
#include "theme/icon_font.h"

class QLabel;
class QPushButton;

namespace ConnectGlyph {
inline constexpr char16_t machine = IconFont::machine;
inline constexpr char16_t check = IconFont::connectedCheck;
inline constexpr char16_t retry = IconFont::refresh;
inline constexpr char16_t search = IconFont::searchDevice;
inline constexpr char16_t back = IconFont::stepBack;
inline constexpr char16_t usb = IconFont::usb;
inline constexpr char16_t bluetooth = IconFont::bluetooth;
}  // namespace ConnectGlyph

// A 140 x 32 pill on the primary colour, wider where its title needs it; pale and inert while
// disabled.
class StepBtnView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 140;
    static constexpr int kHeight = 32;
    static constexpr int kTextPadding = 10;

    StepBtnView(const QString& title, std::function<void()> onPressed, bool disabled = false, QWidget* parent = nullptr);
    bool isInert() const { return _disabled; }
    QString title() const { return _title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString _title;
    std::function<void()> _onPressed;
    bool _disabled;
};

// A full-width row: back arrow (or its room), the centred title, a matching room at the right.
class StepHeadView : public QWidget {
    Q_OBJECT
public:
    StepHeadView(std::function<void()> onBack, const QString& title, bool hideBack = false, QWidget* parent = nullptr);
    QPushButton* backButton() const { return _back; }  // nullptr when hidden

private:
    QPushButton* _back = nullptr;
};

// A framed box whose border and corner picture show whether it is the chosen one.
class TypeChooseView : public QWidget {
    Q_OBJECT
public:
    TypeChooseView(bool selected, QWidget* child, QWidget* parent = nullptr);
    bool selected() const { return _selected; }
    // Opacity of the corner picture: 1 when selected, 0 otherwise.
    double cornerOpacity() const { return _selected ? 1.0 : 0.0; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool _selected;
};

// The two-segment medium switch; a tap reports its medium even when it is already selected.
class ConnectTabHeadView : public QWidget {
    Q_OBJECT
public:
    ConnectTabHeadView(ConnectMode connectMode, std::function<void(ConnectMode)> onChanged, QWidget* parent = nullptr);
    QPushButton* segment(ConnectMode mode) const { return mode == ConnectMode::usb ? _usb : _bluetooth; }

private:
    QPushButton* _usb;
    QPushButton* _bluetooth;
};

// The machines found, 480 wide: the header with SEARCH_MORE, the rows, and the guide line.
class ConnectContentWidget : public QWidget {
    Q_OBJECT
public:
    ConnectContentWidget(QList<DeviceConnectModel> deviceList,
                         std::function<void(DeviceConnect, const DeviceConnectModel&)> onOperation, bool hideGuide,
                         bool isResearch, std::function<void()> onSearchMore, QWidget* parent = nullptr);

    QPushButton* searchMoreButton() const { return _searchMore; }
    QWidget* researchSpinner() const { return _spinner; }
    QWidget* guideLine() const { return _guide; }
    // The row widgets, in list order; each names its parts by object name ("label", "disconnect",
    // "connect", "retry", "check", "spinner").
    const QList<QWidget*>& rows() const { return _rows; }

    // The maker's help article on connection problems.
    static QString connectionHelpUrl();

private:
    QWidget* deviceItem(const DeviceConnectModel& row);
    QWidget* statusIcon(const DeviceConnectModel& row);

    std::function<void(DeviceConnect, const DeviceConnectModel&)> _onOperation;
    QPushButton* _searchMore = nullptr;
    QWidget* _spinner = nullptr;
    QWidget* _guide = nullptr;
    QList<QWidget*> _rows;
};
