#pragma once
// The small controls the output panels share: the numbered panel header, the titled row, the
// pop-up button with its list, the pop-up list entry and the radio-like parameter-kind item.
#include <QMargins>
#include <algorithm>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/utils/contants.h"
#include "theme/text_style.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/popover/popover.h"

// The material panel's pop-ups.
enum class _PopType { brand, materialSize, materialType };

// An entry of the page's CUT/DRAW switch.
using _CuttingTypeEntry = ToggleSwitchEntry<OutputWorkMode>;

// One entry of a pop-up list.
struct _PopMenuEntry {
    QString text;
    std::function<void()> onPressed;
    std::optional<TextStyle> textStyle;
};

class _OutputCommonWidget {
public:
    static constexpr int kHeadHeight = 40;
    static constexpr int kMenuItemHeight = 30;

    // "①" for 1 ... "④" for 4.
    static QString stepNumber(int n);
    // The theme's label text colour at 14 px (faded: at 50 % opacity).
    static TextStyle labelStyle(bool faded = false);

    static QWidget* cutHeadWidget(QWidget* context, const QString& number, const QString& title);
    static QWidget* cutTitleAndPopBtnWidget(QWidget* context, QWidget* control, const QString& title,
                                            std::optional<QMargins> padding = std::nullopt,
                                            std::optional<TextStyle> textStyle = std::nullopt);
    // A flat full-width entry; the pop-up holding it closes after `onPressed`.
    static QPushButton* cutPopMenuItem(const QString& text, std::function<void()> onPressed,
                                       std::optional<TextStyle> textStyle = std::nullopt);
    // A ring and the text. `faded` puts the selected ring at half opacity.
    // Pops the topmost open pop-up list (the hub asks for it when the chosen machine goes).
    static bool closeOpenPopup();
    static QWidget* cutParameterTypeItem(QWidget* context, const QString& text, bool selected,
                                         std::function<void()> onPressed, const TextStyle& style, bool faded);
};

// The 316 × 38 field that opens a list under itself. Built anew with each panel build.
class _PopButton : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFieldWidth = 316;
    static constexpr double kFieldHeight = 38;
    static constexpr int kMaxRows = 17;

    struct Params {
        QString label;
        bool isOpen = false;
        std::function<void()> onClose;
        std::function<void()> onOpen;
        std::vector<_PopMenuEntry> items;
        std::optional<TextStyle> textStyle;
        double width = kFieldWidth;
        bool enabled = true;
    };

    // The pop-up's height for `n` entries, its width and its anchor shift for a button width.
    static double popHeight(int n) { return std::min(n, kMaxRows) * 30.0 + 20; }
    static double popWidth(double width) { return std::max(width, kFieldWidth); }
    static double anchorOffset(double width) { return width > kFieldWidth ? -(width - kFieldWidth) : 0; }

    explicit _PopButton(Params params, QWidget* parent = nullptr);

    const Params& params() const { return _p; }
    QString labelText() const;
    // Opens the list as a click does.
    PopoverHandle open();

    // The list body for entries (scrolling, 10 padding); shared with the machine card.
    static QWidget* listBody(const std::vector<_PopMenuEntry>& items);
    // Opens a list of entries under `anchor` with the given size; `onPop` runs on every close.
    static PopoverHandle openList(QWidget* anchor, const std::vector<_PopMenuEntry>& items, double width,
                                  double height, double dx, std::function<void()> onPop);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Params _p;
};
