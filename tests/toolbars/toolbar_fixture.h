#pragma once
// The top tool bar over the registered application's first design board (zoom 1, top-left at the
// origin after its first paint): the real bar in a shown window, the commands it posts recorded
// when a test asks for it, and small helpers to select layers as the select tool does.
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "core/event/dirty_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "localization/string_ext.h"
#include "platform/screen_controller.h"
#include "platform/window_manager.h"
#include "support/layer_board_fixture.h"
#include "support/manual_ticker.h"
#include "theme/theme_data.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace tbx {

// What the bar posted, with a property command's property and value.
struct Posted {
    const std::type_info* type;
    std::optional<NVLayerProperty> property;
    std::optional<double> value;
};

// A filled rectangle with its size and position worked out, as a layer placed on a board has them.
inline std::shared_ptr<ShapeLayer> shape(const QString& name, double x, double y, double w = 20, double h = 20,
                                         QRgb argb = 0xFFFF0000) {
    auto s = lfx::shape(name, x, y, w, h, argb);
    s->transform(Matrix4::identity());
    return s;
}

class ToolBarTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        window.setGeometry(0, 0, 1920, 200);
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        bar = new LayerToolBarWidget([this] { ++makes; });
        col->addWidget(bar);
        col->addStretch(1);
        ModalRoute::setMainWindow(&window);
        window.show();
        testutil::drainEvents();
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        clock.ticker->advance(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModalRoute::setMainWindow(nullptr);
        delete bar;
        bar = nullptr;
        keys.clear();
        lfx::LayerBoardTest::TearDown();
    }
    LayerToolBarController& c() { return *bar->controller(); }
    // From now on the bar's commands are recorded instead of dispatched.
    void record() {
        c().dispatchCommand = [this](const UserInterfaceEvent& e) {
            Posted p{&typeid(e), std::nullopt, std::nullopt};
            if (auto pe = dynamic_cast<const PropertyEvent*>(&e)) {
                p.property = pe->property;
                p.value = pe->value;
            }
            posted.push_back(p);
        };
    }
    template <class T>
    int postedCount() const {
        int n = 0;
        for (const Posted& p : posted) n += *p.type == typeid(T);
        return n;
    }
    // Selects the layers and lets the bar hear of it.
    void pick(const LayerList& layers) {
        select(layers);
        testutil::drainEvents();
    }
    double span() const { return board->boardLayerBounds()->width() / SizeUnitExt::value(board->sizeUnit()); }

    ManualTickerScope clock;
    QWidget window;
    LayerToolBarWidget* bar = nullptr;
    int makes = 0;
    std::vector<Posted> posted;
};

}  // namespace tbx
