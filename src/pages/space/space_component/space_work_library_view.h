#pragma once
// The saved files of the selected folder: the loading animation while the first page loads, the
// empty placeholder, else the keyed grid of SpaceWorkLibraryItem cards. A change of the busy flag
// repaints the cards in view without making them anew.
#include "pages/space/space_component/space_list_view.h"

class SpaceWorkLibraryItem;

class SpaceWorkLibraryView : public SpaceListView {
    Q_OBJECT
public:
    explicit SpaceWorkLibraryView(SpaceNewController* controller, QWidget* parent = nullptr);
    void rebuild();
    QList<SpaceWorkLibraryItem*> items() const;

private:
    void refreshBusy();
};
