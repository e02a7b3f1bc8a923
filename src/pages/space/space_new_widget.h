#pragma once
// The cloud space page, tab 2 of the main window: the left panel (the two folder lists with their
// new-folder buttons and arrows, the favourites and recycle-bin rows, the two storage bars;
// skeletons while the controller loads), the header with the title and the search field, the
// content area with the file grid, the favourites or the recycle bin, and the added-to-canvas
// banner. It registers the controller it is given for as long as it lives and disposes it at the
// end. Every control calls or changes SpaceNewController.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "pages/space/space_new_controller.h"

class MaterialJoinDrawSuccess;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SpaceCollectScrollView;
class SpaceTrashChildView;
class SpaceTrashScrollView;
class SpaceWorkLibraryView;

// The bar of a storage block: 6 high, filled to `value` (0 to 1) in the highlight colour.
class SpaceStorageBar : public QWidget {
    Q_OBJECT
public:
    explicit SpaceStorageBar(QWidget* parent = nullptr);
    void setValue(double v);
    double value() const { return _value; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double _value = 0;
};

class SpaceNewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftWidth = 242;
    static constexpr int kHeaderHeight = 64;
    static constexpr int kRowHeight = 32;
    static constexpr int kStorageHeight = 164;
    static constexpr int kContentTop = 50;
    static constexpr int kTrashContentTop = 25;
    static constexpr int kContentBottom = 50;
    static constexpr int kBannerTop = 40;
    static constexpr int kRenameFocusMs = 250;

    explicit SpaceNewWidget(SpaceNewController* controller, QWidget* parent = nullptr);
    ~SpaceNewWidget() override;

    // The grids' columns for a window width: 3 below 960, 4 below 1200, 5 below 1440, else 7.
    static int columnsFor(int windowWidth);
    // The storage bar's value: used / allowed (absent used 0, absent allowed 1), within 0 and 1;
    // nothing allowed gives a full bar when something is used.
    static double storageValue(std::optional<int> used, std::optional<int> allowed);

    SpaceNewController* controller() const { return _controller; }
    QWidget* leftPanel() const { return _left; }
    QWidget* skeleton() const { return _skeleton; }
    QPushButton* newFolderButton(SpaceSelectedType kind) const;
    QPushButton* arrowButton(SpaceSelectedType kind) const;
    QWidget* emptyHint(SpaceSelectedType kind) const;
    QList<QLineEdit*> folderRows(SpaceSelectedType kind) const;
    QWidget* collectRow() const { return _collectRow; }
    QWidget* trashRow() const { return _trashRow; }
    QLabel* usedLabel(SpaceSelectedType kind) const;
    QLabel* allowedLabel(SpaceSelectedType kind) const;
    SpaceStorageBar* storageBar(SpaceSelectedType kind) const;
    QLabel* titleLabel() const { return _title; }
    QLineEdit* searchField() const { return _search; }
    QPushButton* searchButton() const { return _searchButton; }
    QWidget* searchBox() const { return _searchBox; }
    QPushButton* backButton() const { return _back; }
    QLabel* trashNote() const { return _trashNote; }
    SpaceWorkLibraryView* workView() const { return _work; }
    SpaceCollectScrollView* collectView() const { return _collect; }
    SpaceTrashScrollView* trashView() const { return _trash; }
    SpaceTrashChildView* trashChildView() const { return _trashChild; }
    // The content shown now (one of the views above, or the bin block).
    QWidget* currentContent() const;
    MaterialJoinDrawSuccess* banner() const { return _banner; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Section {
        SpaceSelectedType kind;
        QPushButton* add = nullptr;
        QPushButton* arrow = nullptr;
        QWidget* hint = nullptr;
        QWidget* rowsBox = nullptr;
        QVBoxLayout* rowsLayout = nullptr;
        QList<QLineEdit*> rows;
        QLabel* used = nullptr;
        QLabel* allowed = nullptr;
        SpaceStorageBar* bar = nullptr;
    };
    Section& section(SpaceSelectedType kind);
    const Section& section(SpaceSelectedType kind) const;

    void buildLeft();
    QWidget* buildSectionHead(Section& s, const QString& titleKey);
    QWidget* buildStorage(Section& s, const QString& labelKey);
    QWidget* buildPlainRow(const QString& objectName, char16_t glyph, const QString& textKey);
    void buildHeader();
    void buildContent();
    void rebuildSection(SpaceSelectedType kind);
    void refreshNewFolderButton(SpaceSelectedType kind);
    void refreshPlainRows();
    void refreshStorage();
    void refreshSearchButton();
    void refreshContent();
    void refreshBanner();
    void refreshColumns();
    void refreshTrashNote();
    void openFolderMenu(SpaceSelectedType kind, const QString& folderId);

    QPointer<SpaceNewController> _controller;
    Section _works, _ai;
    QScrollArea* _leftScroll = nullptr;
    QWidget* _left = nullptr;
    QWidget* _skeleton = nullptr;
    QWidget* _collectRow = nullptr;
    QWidget* _trashRow = nullptr;
    QWidget* _right = nullptr;
    QScrollArea* _headerScroll = nullptr;
    QLabel* _title = nullptr;
    QWidget* _searchBox = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _searchButton = nullptr;
    QWidget* _contentBox = nullptr;
    QStackedLayout* _contentStack = nullptr;
    SpaceWorkLibraryView* _work = nullptr;
    SpaceCollectScrollView* _collect = nullptr;
    QWidget* _trashBlock = nullptr;
    QPushButton* _back = nullptr;
    QWidget* _backSpace = nullptr;
    QLabel* _trashNote = nullptr;
    QStackedLayout* _trashStack = nullptr;
    SpaceTrashScrollView* _trash = nullptr;
    SpaceTrashChildView* _trashChild = nullptr;
    MaterialJoinDrawSuccess* _banner = nullptr;
};
