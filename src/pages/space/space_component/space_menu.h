#pragma once
// The cloud space's one right-click menu: a white rounded panel, 240 wide, whose top-left corner
// sits at the stored pointer position (never moved back into the window), inside a transparent
// popup route. An entry runs its action and then closes the menu; a press outside closes it.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class ModalRoute;
class QWidget;

struct SpaceMenuEntry {
    QString key;  // translation key of the entry's text
    std::function<void()> action;
};

namespace SpaceMenu {
inline constexpr int kWidth = 240;
inline constexpr int kEntryMinWidth = 220;
inline constexpr int kEntryHeight = 34;
inline constexpr int kPadding = 10;

// Opens the menu over the window of `opener` at a global pointer position.
ModalRoute* show(QWidget* opener, QPoint globalPosition, QList<SpaceMenuEntry> entries);
}  // namespace SpaceMenu
