#pragma once
// The design canvas's right-click menu: the edit, arrange and group commands, each with its
// shortcut as a hint. Choosing an entry posts its command and then closes the menu through the
// context-menu overlay above it.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class UserInterfaceEvent;

enum class MouseClickMenu { copy, paste, delete_, topLevel, nextLevel, upLevel, bottomLevel, group, ungroup, pathToShape, line };

class MouseClickMenuWidget : public QWidget {
    Q_OBJECT
public:
    using Post = std::function<void(const UserInterfaceEvent&)>;

    explicit MouseClickMenuWidget(QWidget* parent = nullptr);

    // The entries in display order, separators included.
    static const std::vector<MouseClickMenu>& menus();
    // Runs the entry's command, then closes the menu.
    void onClickMenu(MouseClickMenu entry);

    // Where commands go: the dispatcher unless a test puts something else here.
    Post post;

protected:
    void paintEvent(QPaintEvent* e) override;
};
