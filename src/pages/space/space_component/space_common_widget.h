#pragma once
// Pieces the cloud-space lists and the all-materials grid share: the empty-list placeholder
// (the no-data picture in a 204 x 208 box over "NO_DATA") and the loading animation (a turning
// arc, centred, 30 % of the area's height).
#include <QWidget>

class QTimer;

namespace SpaceCommonWidget {
// The centred no-data column.
QWidget* emptyList(QWidget* parent = nullptr);
// The loading animation over its whole area.
QWidget* loadingAnimation(QWidget* parent = nullptr);
}  // namespace SpaceCommonWidget

// The turning arc, sized to 30 % of its height and centred.
class SpaceLoadingAnimation : public QWidget {
    Q_OBJECT
public:
    explicit SpaceLoadingAnimation(QWidget* parent = nullptr);
    // Where the arc is drawn.
    QRectF arcRect() const;
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QTimer* _timer;
    int _angle = 0;
};
