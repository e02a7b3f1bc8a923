#pragma once
// The material library page, tab 1 of the main window: a header with the DISCOVER and ALL_IMAGES
// tabs and the search field; below it the discover page (banner carousel, theme row, three rows of
// materials, BROWSE_ALL_IMAGES; skeletons while the home controller loads) or the all-materials
// page; and the added-to-canvas notice floating over both. It registers the home controller it
// is given for as long as it lives. Scaled sizes follow the window width (ScreenUtil::w).
#include <QList>
#include <QPointer>
#include <QWidget>

#include "pages/material/material_new_controller.h"

class MaterialFindItem;
class MaterialJoinDrawSuccess;
class MaterialNewAllWidget;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TutorialCarousel;

class MaterialNewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 64;
    static constexpr int kNoticeTop = 40;

    explicit MaterialNewWidget(MaterialNewController* controller, QWidget* parent = nullptr);
    ~MaterialNewWidget() override;

    MaterialNewController* controller() const { return _controller; }
    QWidget* tab(int index) const { return _tabs.value(index); }
    QLineEdit* searchField() const { return _search; }
    QPushButton* searchButton() const { return _searchButton; }
    QScrollArea* discoverScroll() const { return _discover; }
    QWidget* bannerBand() const { return _bannerBand; }
    TutorialCarousel* carousel() const { return _carousel; }
    QPushButton* bannerArrow(bool right) const { return right ? _bannerNext : _bannerPrev; }
    QScrollArea* themeRow() const { return _themes; }
    QList<QWidget*> themeCards() const { return _themeCards; }
    MaterialFindItem* row(int index) const { return _rows.value(index); }
    QPushButton* browseAllButton() const { return _browseAll; }
    QWidget* skeleton() const { return _skeleton; }
    MaterialNewAllWidget* allPage() const { return _all; }
    MaterialJoinDrawSuccess* notice() const { return _notice; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildHeader();
    void buildDiscover();
    void rebuildBanners();
    void rebuildThemes();
    void rebuildRow(int index);
    // The texts read once (placeholder, button, tab widths, row titles), in the current language.
    void retranslate();
    // A row's materials, and its title (none while it has no materials).
    const QList<MaterialListRecords>& rowList(int index) const;
    QString rowTitle(int index) const;
    void refreshTabs();
    void refreshSearchButton();
    void showBody();
    void layoutAll();
    void layoutDiscover();
    void layoutSkeleton();

    QPointer<MaterialNewController> _controller;
    QWidget* _header = nullptr;
    QList<QWidget*> _tabs;
    QWidget* _searchBox = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _searchButton = nullptr;
    QScrollArea* _discover = nullptr;
    QWidget* _content = nullptr;
    QWidget* _bannerBand = nullptr;
    TutorialCarousel* _carousel = nullptr;
    QPushButton* _bannerPrev = nullptr;
    QPushButton* _bannerNext = nullptr;
    QScrollArea* _themes = nullptr;
    QList<QWidget*> _themeCards;
    QList<MaterialFindItem*> _rows;
    QPushButton* _browseAll = nullptr;
    QWidget* _skeleton = nullptr;
    QList<QWidget*> _skeletonBoxes;
    MaterialNewAllWidget* _all = nullptr;
    MaterialJoinDrawSuccess* _notice = nullptr;
};
