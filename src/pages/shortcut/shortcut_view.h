#pragma once
// The shortcut dialog: the reference table of the design page's keyboard and mouse shortcuts for
// Windows and Mac side by side, in four groups, inside the 900 x 780 dialog frame.
#include <QScrollArea>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class ShortCutController;

class ShortcutView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 780;
    static constexpr int kHeaderHeight = 36;
    static constexpr int kRowHeight = 38;
    static constexpr int kActionHeaderWidth = 204;
    static constexpr int kActionWidth = 203;
    static constexpr int kKeysWidth = 264;

    explicit ShortcutView(QWidget* parent = nullptr);

    ShortCutController* controller() const { return _controller; }
    // The horizontal scroll area and the vertical list inside it.
    QScrollArea* horizontalArea() const { return _horizontal; }
    QScrollArea* list() const { return _list; }

private:
    ShortCutController* _controller;
    QScrollArea* _horizontal = nullptr;
    QScrollArea* _list = nullptr;
};
