#pragma once
// The files of an opened trashed folder: the plain file cards; REDUCTION opens the restore dialog,
// DELETE removes a file for ever once the server has confirmed it.
#include "pages/space/space_component/space_trash_scroll_view.h"

class SpaceTrashChildView : public SpaceListView {
    Q_OBJECT
public:
    explicit SpaceTrashChildView(SpaceNewController* controller, QWidget* parent = nullptr);
    void rebuild();
    QList<SpaceTrashCell*> cells() const;
};
