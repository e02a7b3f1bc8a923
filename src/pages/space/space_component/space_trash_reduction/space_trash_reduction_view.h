#pragma once
// The restore dialog of a trashed file (1050 x 708, "REDUCTION"): the folders of the file's kind
// in a column (new folder, rename and delete through the right-click menu), the selected folder's
// saved files in a paged grid of five columns, and the restore button. It registers its own
// controller while it is open; after it closes, restored or not, the opener's refresh runs.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_controller.h"

class ModalRoute;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class SpaceGrid;

class SpaceTrashReductionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1050;
    static constexpr int kHeight = 708;
    static constexpr int kColumnWidth = 242;
    static constexpr int kGridMaxWidth = 760;
    static constexpr int kGridColumns = 5;
    static constexpr double kGridRatio = 0.83125;

    SpaceTrashReductionView(const QString& trashId, const QString& spaceType, std::function<void()> onRefresh,
                            QWidget* parent = nullptr);
    ~SpaceTrashReductionView() override;

    // Opens the dialog over the window of `opener` (a click outside does not close it).
    static ModalRoute* open(QWidget* opener, const QString& trashId, const QString& spaceType, std::function<void()> onRefresh);

    SpaceTrashReductionController* controller() const { return _controller; }
    QList<QLineEdit*> folderRows() const { return _rows; }
    QWidget* emptyHint() const { return _emptyHint; }
    QWidget* newFolderButton() const { return _newFolder; }
    QPushButton* restoreButton() const { return _restore; }
    SpaceGrid* grid() const { return _grid; }
    QWidget* emptyList() const { return _empty; }
    QWidget* loadingView() const { return _loading; }
    bool showsGrid() const;
    // The close glyph and the restore button's actions.
    void close();
    void reduction();

private:
    void buildColumn(QVBoxLayout* col);
    void rebuildRows();
    void refreshRowLooks();
    void rebuildGrid();
    void showCustomMenu(QPoint globalPosition);

    SpaceTrashReductionController* _controller;
    QString _trashId;
    std::function<void()> _onRefresh;
    QWidget* _rowsBox = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QList<QLineEdit*> _rows;
    QWidget* _emptyHint = nullptr;
    QWidget* _newFolder = nullptr;
    QStackedLayout* _stack = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _empty = nullptr;
    SpaceGrid* _grid = nullptr;
    QPushButton* _restore = nullptr;
};
