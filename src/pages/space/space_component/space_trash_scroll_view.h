#pragma once
// The recycle bin's top level: trashed files (the plain file card) and trashed folders (the folder
// picture over the name) in one grid, the loading animation whenever the bin loads. A double click
// on a folder opens it; each cell's menu offers REDUCTION and DELETE. Also the plain file card the
// bin and the restore dialog share (`trashFileItem`) and the folder cell (`trashFoldItem`).
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/space/space_component/space_list_view.h"

class NetworkImageView;

// The plain file card: the cover stretched over the upper 206/247, the name below on a light strip.
class SpaceFileCard : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double stripMin = 40;
        std::optional<double> stripMax;
        int fontSize = 14;
        QRgb color = 0xFF5C636A;
    };
    SpaceFileCard(const QString& name, const QString& url, Style style, QWidget* parent = nullptr);
    const QString& name() const { return _name; }
    QRectF pictureRect() const;
    QRectF stripRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString _name;
    Style _style;
    NetworkImageView* _cover = nullptr;
    QPixmap _scaled;
};

QWidget* trashFileItem(QWidget* parent, const QString& name, const QString& url, SpaceFileCard::Style style = {});
// The folder picture above the name, spread evenly over the cell's height.
QWidget* trashFoldItem(QWidget* parent, const QString& name);

// One cell of the bin lists: takes every press of its card; the right click opens the menu at the
// stored press, a double click runs `onDoubleClick`.
class SpaceTrashCell : public QWidget {
    Q_OBJECT
public:
    SpaceTrashCell(QWidget* card, std::function<void(SpaceTrashCell*)> onMenu, std::function<void()> onDoubleClick,
                   QWidget* parent = nullptr);
    QPoint tapPosition() const { return _tapPosition; }
    QWidget* card() const { return _card; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QWidget* _card;
    std::function<void(SpaceTrashCell*)> _onMenu;
    std::function<void()> _onDoubleClick;
    QPoint _tapPosition;
};

namespace SpaceTrashActions {
inline constexpr int kDialogDelayMs = 250;
// Opens the restore dialog for a trashed file over `opener`, 250 ms after the entry was pressed.
void openReduction(QWidget* opener, const QString& trashId, const QString& spaceType, std::function<void()> onRefresh);
}  // namespace SpaceTrashActions

class SpaceTrashScrollView : public SpaceListView {
    Q_OBJECT
public:
    explicit SpaceTrashScrollView(SpaceNewController* controller, QWidget* parent = nullptr);
    void rebuild();
    QList<SpaceTrashCell*> cells() const;
};
