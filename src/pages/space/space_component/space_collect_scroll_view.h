#pragma once
// The favourite materials: the material card over each favourite, keyed by material id. Removing
// one announces UserSpaceDeletedColltectEvent right after the removal starts; each add to the
// canvas sends its usage record.
#include "pages/space/space_component/space_list_view.h"

class MaterialScrollItem;

class SpaceCollectScrollView : public SpaceListView {
    Q_OBJECT
public:
    explicit SpaceCollectScrollView(SpaceNewController* controller, QWidget* parent = nullptr);
    void rebuild();
    QList<MaterialScrollItem*> items() const;
};
