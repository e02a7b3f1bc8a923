/*
 * Keeps the card grid in step with the controller's file list. A change of the list or of its
 * loading flag goes through rebuild, which chooses between placeholder and grid, while a change of
 * isOpening only updates the cards that exist. Clicks on a card travel back to the controller
 * through the callbacks set up in the factory.
 */
#include "pages/space/space_component/space_work_library_view.h"

#include "pages/space/space_component/space_work_library_item.h"
#include "pages/space/space_new_controller.h"

SpaceWorkLibraryView::SpaceWorkLibraryView(SpaceNewController* controller, QWidget* parent) : SpaceListView(controller, parent) {
    setObjectName(QStringLiteral("spaceWorkLibraryView"));
    if (!controller) return;
    connect(&controller->files, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isFilesLoading, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isOpening, &RxBase::changed, this, [this] { refreshBusy(); });
    rebuild();
}

QList<SpaceWorkLibraryItem*> SpaceWorkLibraryView::items() const {
    QList<SpaceWorkLibraryItem*> out;
    // The cast holds because the factory in rebuild makes no other kind of widget.
    for (QWidget* w : grid()->cards()) out << static_cast<SpaceWorkLibraryItem*>(w);
    return out;
}

void SpaceWorkLibraryView::refreshBusy() {
    if (!_controller) return;
    for (SpaceWorkLibraryItem* item : items()) item->setLoading(_controller->isOpening.value());
}

void SpaceWorkLibraryView::rebuild() {
    if (!_controller) return;
    const QList<UserSpaceFileSourceModel>& files = _controller->files.value();
    if (files.isEmpty()) {
        // An empty list means two things, and the loading flag tells them apart: still on its way,
        // or really without files.
        showState(_controller->isFilesLoading.value() ? State::loading : State::empty);
        grid()->setEntries({}, {});
        return;
    }
    syncGrid();
    QStringList keys;
    keys.reserve(files.size());
    for (const UserSpaceFileSourceModel& f : files) keys << f.id.value_or(QString());
    // The factory and the card callbacks are kept beyond this call, so they hold a guarded pointer
    // and do nothing once the controller is gone.
    QPointer<SpaceNewController> c = _controller;
    grid()->setEntries(keys, [c](int index, QWidget* parent) -> QWidget* {
        // Read by index at the time the card is made; an index out of range yields an empty model,
        // not a crash.
        const UserSpaceFileSourceModel f = c ? c->files.value().value(index) : UserSpaceFileSourceModel{};
        const QHash<QString, QString> data{{QStringLiteral("spaceName"), f.fileNameSave.value_or(QString())},
                                           {QStringLiteral("filePath"), f.coverPicPath.value_or(QString())},
                                           {QStringLiteral("id"), f.id.value_or(QString())}};
        SpaceWorkLibraryItem::Actions actions;
        actions.onAddToCanvas = [c](const QString& id) {
            if (!c) return;
            QPointer<SpaceNewController> cc = c;
            // The result code of the fetch goes straight to joinDrawCallbak, which shows the
            // banner or an error.
            c->requestSelectedSvg1(id, [cc](const QString& code) {
                if (cc) cc->joinDrawCallbak(code);
            });
        };
        actions.onRename = [c](const QString& id, const QString& name, std::function<void()> onFail) {
            if (c) c->renameSource(id, name, std::move(onFail));
        };
        actions.onDelete = [c](const QString& id) {
            if (c) c->deleteFilesSource(id);
        };
        return new SpaceWorkLibraryItem(data, c && c->isOpening.value(), std::move(actions), parent);
    });
    showState(State::grid);
}
