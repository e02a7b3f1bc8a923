#pragma once
// One material card of the library's rows and grid: the cover (a random faint colour while it
// loads, the failure picture when it cannot), on hover a dark veil, the add-to-canvas control and
// the favourite star (the star also without hover for a favourite), a bottom strip with the price
// and the design-type glyph, and the "popular" corner for priced materials. Painted as one widget
// so that a strip of many cards stays cheap.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "pages/material/model/material_models.h"

class NetworkImageView;
class QTimer;

class MaterialScrollItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 256;
    static constexpr double kDefaultWidth = 215;
    // Above this label width (12-pixel type) the add control is a round glyph.
    static constexpr double kPillLabelMax = 85;

    struct Actions {
        // (completion)
        std::function<void(std::function<void()>)> onCollect;
        // (goToCanvas, completion)
        std::function<void(bool, std::function<void()>)> onAdd;
        // A click anywhere else on the card.
        std::function<void()> onTap;
    };

    MaterialScrollItem(const MaterialListRecords& record, bool isJoining, Actions actions, double width = kDefaultWidth,
                       QWidget* parent = nullptr);

    void setRecord(const MaterialListRecords& record);
    void setJoining(bool joining);
    const MaterialListRecords& record() const { return _record; }
    bool isHovered() const { return _hovered; }
    bool isJoining() const { return _joining; }

    // Where things lie, in card coordinates.
    QRectF pictureRect() const;
    QRectF addRect() const;
    QRectF starRect() const;
    // The add control is the round glyph (else the labelled pill).
    static bool addIsRound();
    bool addVisible() const { return _hovered; }
    bool starVisible() const;
    bool showsPopularIcon() const;
    // The cover state: loading (placeholder), picture, or failed.
    bool coverLoading() const;
    bool coverFailed() const;
    QColor placeholderColor() const { return _placeholder; }
    QString priceText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadCover();
    void setHovered(bool hovered);
    void paintSpinner(QPainter& p, const QRectF& r, const QColor& color) const;

    MaterialListRecords _record;
    bool _joining = false;
    Actions _actions;
    bool _hovered = false;
    QColor _placeholder;
    NetworkImageView* _cover = nullptr;
    QPixmap _scaledCover;
    QTimer* _spin = nullptr;
    int _angle = 0;
};
