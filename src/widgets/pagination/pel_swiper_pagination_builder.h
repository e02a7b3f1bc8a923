#pragma once
// The dot row under the carousels: one dot per page, 4 of space on each side of a dot, the current
// page a 24 x 8 pill, the others 8 x 8 circles, centred at the bottom of the area it covers.
#include <QColor>
#include <QWidget>

class PelSwiperPaginationBuilder : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor color = QColor::fromRgba(0xFFE5E6EB);
        QColor activeColor = QColor::fromRgba(0xFF41D9DC);
    };
    explicit PelSwiperPaginationBuilder(QWidget* parent = nullptr);
    PelSwiperPaginationBuilder(QWidget* parent, Colors colors);

    // The carousel's page count and current page.
    void build(int count, int current);
    int count() const { return _count; }
    int current() const { return _current; }
    // Where dot `i` is drawn, in widget coordinates.
    QRectF dotRect(int i) const;

    static constexpr double kSpace = 4;
    static constexpr double kSize = 8;
    static constexpr double kActiveWidth = 24;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Colors _colors;
    int _count = 0;
    int _current = 0;
};
