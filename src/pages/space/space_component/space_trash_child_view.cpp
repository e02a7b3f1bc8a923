/*
 * Shows the files of an opened trashed folder as cards with a two-entry menu. A change of the list
 * or of the loading flag leads to rebuild, which picks the state and hands the grid its keys and a
 * maker. Both menu actions, once they succeed, clear the list and fetch it again, and the changed
 * list brings control back to rebuild.
 */
#include "pages/space/space_component/space_trash_child_view.h"

#include "pages/space/space_component/space_menu.h"
#include "pages/space/space_new_controller.h"

SpaceTrashChildView::SpaceTrashChildView(SpaceNewController* controller, QWidget* parent) : SpaceListView(controller, parent) {
    setObjectName(QStringLiteral("spaceTrashChildView"));
    // Without a controller the view stays in the loading state set by the base class.
    if (!controller) return;
    connect(&controller->trashChildList, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isTrashLoading, &RxBase::changed, this, [this] { rebuild(); });
    rebuild();
}

QList<SpaceTrashCell*> SpaceTrashChildView::cells() const {
    QList<SpaceTrashCell*> out;
    // The cast holds because the maker in rebuild returns nothing but SpaceTrashCell widgets.
    for (QWidget* w : grid()->cards()) out << static_cast<SpaceTrashCell*>(w);
    return out;
}

void SpaceTrashChildView::rebuild() {
    if (!_controller) return;
    const QList<UserSpaceTrashChildModel>& list = _controller->trashChildList.value();
    if (_controller->isTrashLoading.value() || list.isEmpty()) {
        showState(_controller->isTrashLoading.value() ? State::loading : State::empty);
        // Empty keys make the grid delete its remaining cards.
        grid()->setEntries({}, {});
        return;
    }
    syncGrid();
    QStringList keys;
    // Files without an id share the empty key; the grid tells them apart by occurrence.
    for (const UserSpaceTrashChildModel& t : list) keys << t.id.value_or(QString());
    QPointer<SpaceNewController> c = _controller;
    grid()->setEntries(keys, [c](int index, QWidget* parent) -> QWidget* {
        // The maker also runs on later scrolling, so it reads the current list. A vanished
        // controller or an index past the end yields a default entry.
        const UserSpaceTrashChildModel entry = c ? c->trashChildList.value().value(index) : UserSpaceTrashChildModel{};
        QWidget* card = trashFileItem(nullptr, entry.fileNameSave.value_or(QString()), entry.coverPicPath.value_or(QString()));
        auto onMenu = [c, entry](SpaceTrashCell* cell) {
            const QString id = entry.id.value_or(QString());
            // The window is kept rather than the cell, since a rebuild can delete the cell while
            // the dialog is still in use.
            QPointer<QWidget> opener = cell->window();
            SpaceMenu::show(cell, cell->tapPosition(),
                            {{QStringLiteral("REDUCTION"),
                              [c, entry, id, opener] {
                                  if (!c) return;
                                  const QString spaceType = entry.fileType.value_or(QString());
                                  SpaceTrashActions::openReduction(opener, id, spaceType, [c, spaceType] {
                                      if (!c) return;
                                      c->trashChildList.update([](QList<UserSpaceTrashChildModel>& l) { l.clear(); });
                                      c->fecthTrashSourceChildList();
                                      c->fecthSpaceFolders(spaceType);
                                      c->fecthSpaceCapacity();
                                  });
                              }},
                             {QStringLiteral("DELETE"), [c, id] {
                                  if (!c) return;
                                  QPointer<SpaceNewController> cc = c;
                                  c->deletedTrashFolder(1, id, [cc] {
                                      // The reply can arrive after the page has closed, so the
                                      // controller is checked again here.
                                      if (!cc) return;
                                      cc->trashChildList.update([](QList<UserSpaceTrashChildModel>& l) { l.clear(); });
                                      cc->fecthTrashSourceChildList();
                                  });
                              }}});
        };
        return new SpaceTrashCell(card, onMenu, {}, parent);
    });
    showState(State::grid);
}
