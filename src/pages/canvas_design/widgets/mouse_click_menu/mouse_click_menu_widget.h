#pragma once
// The design canvas's right-click menu: the edit, arrange and group commands, each with its
// shortcut as a hint. Choosing an entry posts its command and then closes the menu through the
// context-menu overlay above it. Which entries show and which are enabled is decided once, when
// the menu is built for the current board's selection.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class UserInterfaceEvent;

enum class MouseClickMenu { copy, paste, delete_, topLevel, nextLevel, upLevel, bottomLevel, group, ungroup, pathToShape, line };

// Label and hint of an entry by its position in the full list of 13.
namespace MouseClickMenuExt {
QString getName(int position);
// The hint's text pieces, shown side by side.
QStringList getModifiers(int position);
}  // namespace MouseClickMenuExt

// The entries of one showing of the menu and their rules on the current board.
class MouseClickMenuWidgetState {
public:
    // The full list, separators included.
    static const std::vector<MouseClickMenu>& allMenus();

    // Drops the trailing LAYERING entry and its separator unless a text layer is selected.
    MouseClickMenuWidgetState();

    std::vector<MouseClickMenu> menus;
    bool getMenuEnable(MouseClickMenu entry) const;
    // No text layer is selected on the current board.
    static bool pathToShape();
};

class MouseClickMenuWidget : public QWidget {
    Q_OBJECT
public:
    using Post = std::function<void(const UserInterfaceEvent&)>;
    static constexpr int kMinWidth = 240;

    explicit MouseClickMenuWidget(QWidget* parent = nullptr);

    const MouseClickMenuWidgetState& state() const { return _state; }
    QSize sizeHint() const override;
    // Runs the entry's command, then closes the menu; a separator does nothing.
    void onClickMenu(MouseClickMenu entry);

    // Where commands go: the dispatcher unless a test puts something else here.
    Post post;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    MouseClickMenuWidgetState _state;
};
