#pragma once
// A loading placeholder: a light grey rounded box with a soft light band sweeping across it, for
// the pages that show their shape before their data (material library, cloud space).
#include <QWidget>

class QVariantAnimation;

class SkeletonBox : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBase = 0xFFEEF0F3;
    static constexpr QRgb kShine = 0xFFF7F8FA;

    explicit SkeletonBox(double radius = 8, QWidget* parent = nullptr);
    double radius() const { return _radius; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    double _radius;
    double _phase = 0;
    QVariantAnimation* _sweep = nullptr;
};
