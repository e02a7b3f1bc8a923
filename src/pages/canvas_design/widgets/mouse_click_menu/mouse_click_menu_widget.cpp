#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "localization/string_ext.h"
#include "widgets/button/pressable.h"
#include "widgets/context_menu/context_menu_overlay.h"

namespace {

struct Entry {
    const char* key;
    const char* hint;
};

Entry entryOf(MouseClickMenu m) {
    switch (m) {
    case MouseClickMenu::copy: return {"COPY", "Ctrl + C"};
    case MouseClickMenu::paste: return {"PASTE", "Ctrl + V"};
    case MouseClickMenu::delete_: return {"DELETE", "Del"};
    case MouseClickMenu::topLevel: return {"PLACE_ON_TOP", "Shift + Ctrl + ]"};
    case MouseClickMenu::nextLevel: return {"PLACE_ON_THE_NEXT_LEVEL", "Ctrl + ["};
    case MouseClickMenu::upLevel: return {"PLACE_ON_THE_PREVIOUS_LAYER", "Ctrl + ]"};
    case MouseClickMenu::bottomLevel: return {"PLACED_AT_THE_BOTTOM", "Shift + Ctrl + ["};
    case MouseClickMenu::group: return {"GROUP", "Ctrl + G"};
    case MouseClickMenu::ungroup: return {"UNGROUP", "Shift + Ctrl + G"};
    case MouseClickMenu::pathToShape: return {"LAYERING", ""};
    case MouseClickMenu::line: break;
    }
    return {"", ""};
}

}  // namespace

const std::vector<MouseClickMenu>& MouseClickMenuWidget::menus() {
    using M = MouseClickMenu;
    static const std::vector<M> list{M::copy,        M::paste, M::delete_, M::line,    M::topLevel,
                                     M::nextLevel,   M::upLevel, M::bottomLevel, M::line, M::group,
                                     M::ungroup,     M::line,  M::pathToShape};
    return list;
}

MouseClickMenuWidget::MouseClickMenuWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MouseClickMenuWidget"));
    post = [this](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e, this); };
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 6, 6, 6);
    col->setSpacing(0);
    for (MouseClickMenu m : menus()) {
        if (m == MouseClickMenu::line) {
            auto* line = new QWidget;
            line->setFixedHeight(9);
            line->setObjectName(QStringLiteral("menuLine"));
            line->setStyleSheet(QStringLiteral("#menuLine{border-top:1px solid #E5E6EB;margin-top:4px;}"));
            col->addWidget(line);
            continue;
        }
        const Entry e = entryOf(m);
        auto* row = new QPushButton;
        row->setObjectName(QString::fromLatin1(e.key));
        row->setFlat(true);
        row->setFixedHeight(30);
        row->setMinimumWidth(200);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:4px;}"
                                          "QPushButton:hover{background:#F1F5F6;}"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 10, 0);
        auto* label = new QLabel(StringExt::localString(QString::fromLatin1(e.key)));
        label->setFont(ButtonPaint::textFont(13));
        label->setStyleSheet(QStringLiteral("color:#131A20;"));
        auto* hint = new QLabel(QString::fromLatin1(e.hint));
        hint->setFont(ButtonPaint::textFont(12));
        hint->setStyleSheet(QStringLiteral("color:#92979E;"));
        for (QLabel* l : {label, hint}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(label);
        h->addStretch(1);
        h->addWidget(hint);
        connect(row, &QPushButton::clicked, this, [this, m] { onClickMenu(m); });
        col->addWidget(row);
    }
}

void MouseClickMenuWidget::onClickMenu(MouseClickMenu entry) {
    switch (entry) {
    case MouseClickMenu::copy: post(CopyLayerEvent()); break;
    case MouseClickMenu::paste: post(PasteLayerEvent()); break;
    case MouseClickMenu::delete_: post(DeleteLayerEvent()); break;
    case MouseClickMenu::topLevel: post(ArrangeEvent(NVLayerArrange::arrangeTop)); break;
    case MouseClickMenu::nextLevel: post(ArrangeEvent(NVLayerArrange::arrangeDown)); break;
    case MouseClickMenu::upLevel: post(ArrangeEvent(NVLayerArrange::arrangeUp)); break;
    case MouseClickMenu::bottomLevel: post(ArrangeEvent(NVLayerArrange::arrangeBottom)); break;
    case MouseClickMenu::group: eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::group); break;
    case MouseClickMenu::ungroup: eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::ungroup); break;
    case MouseClickMenu::pathToShape: post(TextToShapLayerEvent()); break;
    case MouseClickMenu::line: return;
    }
    ContextMenuOverlay::of(this)->hide();
}

void MouseClickMenuWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE5, 0xE6, 0xEB), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
