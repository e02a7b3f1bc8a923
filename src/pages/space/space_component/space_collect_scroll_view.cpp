/*
 * Shows the controller's favourites as a grid of material cards, or a loading or empty state while
 * there are none. A change of the list or of its loading flag runs rebuild(), which gives the grid
 * a key per record and a function that makes the cards. A change of isOpening only updates the
 * existing cards. The cards' actions lead back to the controller.
 */
#include "pages/space/space_component/space_collect_scroll_view.h"

#include "core/event/user_space_event.h"
#include "foundation/utils/public_util.h"
#include "pages/material/material_scroll_item.h"
#include "pages/space/space_new_controller.h"
#include "platform/event_bus.h"

SpaceCollectScrollView::SpaceCollectScrollView(SpaceNewController* controller, QWidget* parent)
    : SpaceListView(controller, parent) {
    setObjectName(QStringLiteral("spaceCollectScrollView"));
    if (!controller) return;
    connect(&controller->collectList, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isCollectLoading, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isOpening, &RxBase::changed, this, [this] {
        for (MaterialScrollItem* item : items()) item->setJoining(_controller && _controller->isOpening.value());
    });
    rebuild();
}

QList<MaterialScrollItem*> SpaceCollectScrollView::items() const {
    QList<MaterialScrollItem*> out;
    // The cast relies on rebuild() being where the grid gets its cards, all of them
    // MaterialScrollItem.
    for (QWidget* w : grid()->cards()) out << static_cast<MaterialScrollItem*>(w);
    return out;
}

void SpaceCollectScrollView::rebuild() {
    if (!_controller) return;
    const QList<MaterialListRecords>& list = _controller->collectList.value();
    if (list.isEmpty()) {
        // Loading is shown only while the list is empty; a reload with records present keeps the
        // grid.
        showState(_controller->isCollectLoading.value() ? State::loading : State::empty);
        grid()->setEntries({}, {});
        return;
    }
    syncGrid();
    QStringList keys;
    for (const MaterialListRecords& m : list) keys << m.id.value_or(QString());
    QPointer<SpaceNewController> c = _controller;
    grid()->setEntries(keys, [c](int index, QWidget* parent) -> QWidget* {
        // Looked up by index in the controller's present list, so keys and records must keep the
        // same order. An index out of range gives an empty record.
        const MaterialListRecords record = c ? c->collectList.value().value(index) : MaterialListRecords{};
        const QString id = record.id.value_or(QString());
        MaterialScrollItem::Actions actions;
        actions.onCollect = [c, id](std::function<void()>) {
            if (!c) return;
            c->deletedCollect(id);
            // Announced at once, whatever the answer will be.
            eventBus().fireNew<UserSpaceDeletedColltectEvent>(id);
        };
        actions.onAdd = [c, id](bool, std::function<void()>) {
            if (!c) return;
            // The answer may come after the controller is gone. Joining is then skipped, but the
            // outcome is still recorded, with status 1 for code "200" and 0 otherwise.
            QPointer<SpaceNewController> cc = c;
            c->requestSelectedSvg(id, [cc, id](const QString& code) {
                if (cc) cc->joinDrawCallbak(code);
                PublicUtil::Record record;
                record["behaviorCode"] = "MATERIAL_DESIGN";
                record["behaviorType"] = 1;
                record["status"] = code == QLatin1String("200") ? 1 : 0;
                record["mateId"] = id.toStdString();
                PublicUtil::deviceRecording(record);
            });
        };
        auto* card = new MaterialScrollItem(record, c && c->isOpening.value(), std::move(actions),
                                            MaterialScrollItem::kDefaultWidth, parent);
        return card;
    });
    showState(State::grid);
}
