/*
 * Turns a list of keys and actions into a popup panel on a modal route. Position and height are
 * worked out first; the builder given to the route then creates the panel and wraps it in a dialog
 * widget at that offset. A clicked button looks up its own route, so the entries need no handle to
 * the menu.
 */
#include "pages/space/space_component/space_menu.h"

#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"

ModalRoute* SpaceMenu::show(QWidget* opener, QPoint globalPosition, QList<SpaceMenuEntry> entries) {
    QWidget* window = ModalRoute::applicationWindowOf(opener);
    const QPointF offset = window ? QPointF(window->mapFromGlobal(globalPosition)) : QPointF(globalPosition);
    // Three entries give 20 + 102 = 122. This relies on the zero spacing and the kPadding margins
    // of the layout below.
    const int height = kPadding * 2 + int(entries.size()) * kEntryHeight;
    // The builder captures locals by reference, so it may be run only before this function
    // returns.
    return CustomPopupRoute::push(opener, [&]() -> QWidget* {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("spaceMenu"));
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(QStringLiteral("#spaceMenu{background:white;border-radius:8px;}"));
        auto* shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 40));
        panel->setGraphicsEffect(shadow);
        auto* col = new QVBoxLayout(panel);
        col->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        col->setSpacing(0);
        for (const SpaceMenuEntry& entry : entries) {
            auto* b = new QPushButton(StringExt::localString(entry.key), panel);
            b->setObjectName(QStringLiteral("spaceMenuEntry_") + entry.key);
            b->setMinimumSize(kEntryMinWidth, kEntryHeight);
            b->setCursor(Qt::PointingHandCursor);
            b->setFocusPolicy(Qt::NoFocus);
            b->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;padding-left:10px;font-size:14px;"
                                            "color:#1D2129;background:transparent;border-radius:4px;}"
                                            "QPushButton:hover{background:#F1F5F6;}"));
            // Copied into the click handler, because `entries` is gone by the time a button is
            // pressed.
            const std::function<void()> action = entry.action;
            QObject::connect(b, &QPushButton::clicked, b, [b, action] {
                // Looked up before the action, which may destroy the button. The guarded pointer
                // becomes null if the action has already removed the route, and the pop is then
                // skipped.
                QPointer<ModalRoute> route = ModalRoute::of(b);
                // The action first: it may rebuild what opened the menu.
                if (action) action();
                if (route) route->pop();
            });
            col->addWidget(b);
        }
        return new PelDialogWidget(nullptr, panel, QSizeF(kWidth, height), QMarginsF(), offset, false);
    });
}
