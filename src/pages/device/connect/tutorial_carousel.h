#pragma once
// A horizontal carousel that turns only when told (arrows) or dragged: the machine connection's
// tutorial pages, and any other pages made by a page maker (the material library's banners).
// Each page takes a fraction of the width, so that with a fraction below 1 the neighbours show at
// the sides; with more than one page it wraps around. Changes of page slide over 300 ms with the
// common ease curve.
#include <QList>
#include <QWidget>
#include <functional>

struct TutorialStep;
class PelSwiperPaginationBuilder;
class QPropertyAnimation;

class TutorialCarousel : public QWidget {
    Q_OBJECT
public:
    // Makes page `index` as a child of `parent` (its geometry is the carousel's).
    using PageMaker = std::function<QWidget*(int index, QWidget* parent)>;
    struct Options {
        // The part of the width one page takes.
        double viewportFraction = 1.0;
        // Pages this high from the top (-1: the whole height).
        int pageHeight = -1;
        // The dots lie over the pages this far above the bottom (-1: the dots fill the room below
        // the pages).
        int dotsBottom = -1;
    };

    // The tutorial pages in a 618 x 378 window: pictures with their captions, dots below.
    TutorialCarousel(const QList<TutorialStep>& steps, int page, QWidget* parent = nullptr);
    TutorialCarousel(int count, PageMaker makePage, Options options, int page = 0, QWidget* parent = nullptr);

    int pageCount() const { return _count; }
    int page() const { return _page; }
    // The carousel wraps around only with more than one page.
    bool loops() const { return _count > 1; }
    void moveTo(int index);
    void previous() { moveTo(_page - 1); }
    void next() { moveTo(_page + 1); }
    QPropertyAnimation* animation() const { return _animation; }
    PelSwiperPaginationBuilder* dots() const { return _dots; }
    // The width of one page.
    int pageWidth() const;
    // How far a drag must go to turn the page.
    static constexpr int kTurnDistance = 60;
    // Moves shorter than this count as a click.
    static constexpr int kClickDistance = 5;

signals:
    // A drag turned the page.
    void pageChanged(int page);
    // A press and release on the page in view without a drag.
    void pageClicked(int page);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Left edge of the strip that puts `slot` in view. With wrapping, the slots before the first
    // page and after the last hold copies, so a neighbour always shows during a slide.
    int slotX(int slot) const;
    int slotOf(int page) const { return page + _lead; }
    int slotCount() const { return _count + 2 * _lead; }
    void slideToSlot(int slot, int page);
    void layoutPages();

    Options _options;
    QWidget* _strip = nullptr;
    QList<QWidget*> _slots;
    PelSwiperPaginationBuilder* _dots = nullptr;
    QPropertyAnimation* _animation = nullptr;
    int _count = 0;
    int _lead = 0;
    int _page = 0;
    bool _dragging = false;
    double _pressX = 0;
    int _stripXAtPress = 0;
};
