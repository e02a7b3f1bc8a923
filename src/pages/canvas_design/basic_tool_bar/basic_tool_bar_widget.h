#pragma once
// The left tool bar: one row per tool of the list it is given, top to bottom in list order, lit
// while its tool is current or hovered. The draw and insert rows open their shape popups beside the
// bar. The bar creates and registers the one BasicToolBarController on its first build.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/event/event_enums.h"

class BasicToolBarController;
class ModalRoute;
class QScrollArea;
enum class NVShape;

// One row: icon above label, the highlight of the controller's rule.
class _LeftToolItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 66;
    static constexpr int kIconSize = 24;
    static constexpr int kMarkerWidth = 3;

    _LeftToolItem(BasicToolBarController* controller, LeftToolBarAction action, QString label,
                  std::function<void()> onPressed, QWidget* parent = nullptr);

    LeftToolBarAction action() const { return _action; }
    QString label() const { return _label; }
    void setLabel(QString label) {
        _label = std::move(label);
        update();
    }
    bool isLit() const;
    void press();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPointer<BasicToolBarController> _controller;
    LeftToolBarAction _action;
    QString _label;
    std::function<void()> _onPressed;
};

class BasicToolBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowGap = 20;
    static constexpr int kTopInset = 10;
    // Where the popups stand in the window, their limits and their cards.
    static constexpr int kDrawPopupX = 72, kDrawPopupY = 50, kDrawPopupMaxW = 250, kDrawPopupMaxH = 100;
    static constexpr int kDrawCardW = 240, kDrawCardH = 80;
    static constexpr int kInsertPopupX = 72, kInsertPopupY = 136, kInsertPopupMaxW = 240, kInsertPopupMaxH = 183;
    static constexpr int kInsertCardW = 230, kInsertCardH = 163;
    static constexpr int kShapeButtonSize = 40;
    static constexpr int kShapeGlyphSize = 34;

    explicit BasicToolBarWidget(std::vector<LeftToolBarAction> leftToolList, QWidget* parent = nullptr);
    ~BasicToolBarWidget() override;

    const std::vector<LeftToolBarAction>& leftToolList() const { return _list; }
    BasicToolBarController* controller() const { return _controller; }
    _LeftToolItem* item(LeftToolBarAction action) const;
    // The open shape popup's route, else nullptr.
    ModalRoute* shapePopup() const;
    // The label key of a tool.
    static QString labelKey(LeftToolBarAction action);
    // The shapes each popup offers, in order.
    static const std::vector<NVShape>& drawShapes();
    static const std::vector<NVShape>& insertShapes();
    // The icon-font glyph of a shape; 0 for the semicircle, which shows an SVG asset.
    static char16_t shapeGlyph(NVShape shape);

private:
    QString _getLeftToolActionName(LeftToolBarAction action) const;
    void _buildDrawShape();
    void _buildInsertShape();
    void openShapePopup(QPoint at, QSize limit, QSize card, const std::vector<NVShape>& shapes, int columns);
    QWidget* _buildShapeButtonWidget(NVShape shape);

    std::vector<LeftToolBarAction> _list;
    BasicToolBarController* _controller = nullptr;
    bool _ownsController = false;
    QScrollArea* _area = nullptr;
    std::vector<_LeftToolItem*> _items;
    QPointer<ModalRoute> _popup;
};
