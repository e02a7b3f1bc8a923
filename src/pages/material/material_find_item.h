#pragma once
// One row of the library's discover page: the title with "CHECK_MORE", and a strip of material
// cards moved sideways one screenful at a time by two arrows (the user cannot drag it). Only the
// cards in view are widgets.
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

#include "pages/material/material_scroll_item.h"
#include "pages/material/model/material_models.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

// The strip's cards: 214 wide, 16 apart; the offset moves them.
class MaterialCardStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCardWidth = 214;
    static constexpr double kGap = 16;
    static constexpr double kStep = kCardWidth + kGap;

    using CardMaker = std::function<MaterialScrollItem*(int index, QWidget* parent)>;
    explicit MaterialCardStrip(QWidget* parent = nullptr);

    void setCards(int count, CardMaker make);
    int count() const { return _count; }
    double offset() const { return _offset; }
    void setOffset(double offset);
    double maxExtent() const;
    double contentWidth() const { return _count > 0 ? _count * kStep - kGap : 0; }
    // The cards that exist now (those in view), by index.
    const QMap<int, MaterialScrollItem*>& cards() const { return _cards; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeCards();
    int _count = 0;
    CardMaker _make;
    double _offset = 0;
    QMap<int, MaterialScrollItem*> _cards;
};

class MaterialFindItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrow = 38;
    static constexpr int kArrowTop = 143;
    static constexpr int kStepMs = 250;

    struct Actions {
        std::function<void()> onMore;
        // (record, completion)
        std::function<void(const MaterialListRecords&, std::function<void()>)> onCollect;
        // (goToCanvas, record, completion)
        std::function<void(bool, const MaterialListRecords&, std::function<void()>)> onAdd;
        // A click on a card (the home controller's double-tap rule).
        std::function<void(const MaterialListRecords&)> onTap;
    };

    MaterialFindItem(QWidget* parent = nullptr);
    // The page's inputs; an empty list leaves only the frame (no title, no cards).
    void setRow(const QString& title, const QList<MaterialListRecords>& list, int type, const QString& selectedId,
                bool isJoining, Actions actions);
    void setJoining(bool joining);

    // Cards one arrow press moves at the window width `W`.
    static int stepCards(double W);
    void scrollRightCheck();
    void scrollLeftCheck();

    bool showLeftArrow() const { return _showLeft; }
    bool showRightArrow() const { return _showRight; }
    bool isAnimating() const { return _animating; }
    MaterialCardStrip* strip() const { return _strip; }
    QPushButton* leftArrow() const { return _left; }
    QPushButton* rightArrow() const { return _right; }
    QLabel* titleLabel() const { return _title; }
    QWidget* moreLink() const { return _more; }
    QVariantAnimation* animation() const { return _anim; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void relayout();
    void animateTo(double target, std::function<void()> done);
    static double windowWidth();

    QList<MaterialListRecords> _list;
    int _type = 0;
    bool _joining = false;
    Actions _actions;
    bool _showLeft = false;
    bool _showRight = true;
    bool _animating = false;
    QLabel* _title = nullptr;
    QWidget* _more = nullptr;
    MaterialCardStrip* _strip = nullptr;
    QPushButton* _left = nullptr;
    QPushButton* _right = nullptr;
    QVariantAnimation* _anim = nullptr;
};
