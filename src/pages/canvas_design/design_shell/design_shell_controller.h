#pragma once
// The design page's controller: the zoom control, MAKE (the selection handed to a new output
// board and the output session), the designs of the cache folder loaded on open, and the page's
// refresh groups.
#include <QFuture>
#include <QString>
#include <functional>
#include <vector>

#include "core/event/event_enums.h"
#include "core/graphic/layer/layer_data.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class DirtyEvent;
struct SvgParseResponse;

class DesignShellController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kDesignView = QStringLiteral("DesignView");
    static inline const QString kZoomValueView = QStringLiteral("ZoomValueView");
    static inline const QString kOutputConfigView = QStringLiteral("OutputConfigView");
    static inline const QString kNoVectorOutlineKey =
        QStringLiteral("THE_SELECTED_IMAGE_HAS_NO_VECTOR_OUTLINE, UNABLE_TO_MAKE_ IT!");
    static inline const QString kMakeFontAsset = QStringLiteral(":/assets/fonts/Abel-Regular.ttf");

    using DocumentParser = std::function<QFuture<SvgParseResponse>(const QString& document)>;

    using ScreenController::ScreenController;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    const std::vector<LeftToolBarAction> leftToolList{LeftToolBarAction::drawShapes, LeftToolBarAction::insertShapes,
                                                      LeftToolBarAction::text,       LeftToolBarAction::pen,
                                                      LeftToolBarAction::upload,     LeftToolBarAction::ai};

    // ---- zoom ----
    // The current board's zoom in percent without decimals; "100" without a board layer.
    QString getBoardZoomRatio() const;
    bool zoomActionEnable(ZoomAction action) const;
    void onZoomAction(ZoomAction action);
    void onResetBoardZoomRatio();

    bool isOutputSession() const;

    // ---- MAKE ----
    // Finishes when the output session is on (or at once when nothing is made).
    QFuture<void> onLayerMakePressed();
    // Any layer of the list, or any descendant of one, of the shape family.
    static bool hasShapeLayer(const LayerList& layers);
    // The document MAKE parses: the folder's SVG in the 864 x 864 document element.
    static QString makeDocument(const LayerData& folder);
    // Parses the MAKE document into a flat tree (tests may stand in for the parser).
    DocumentParser parseDocument;

    // ---- cached designs ----
    // Adds every SVG text of the cache folder to the current board, in order.
    void loadCachedDesigns();

private:
    void onDirtyEvent(const DirtyEvent& event);

    EventSubscription _subscription;
};
