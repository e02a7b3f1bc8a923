/*
 * Puts the page into a known state and gives the tests short ways to read its panels. openPanels()
 * comes first: it builds the board, lists the machine, shows the view and lets pending replies
 * land. After that a test writes to the hub or to `page` and calls rebuild() on the view, because
 * the helpers that set state mostly leave the widgets as they were. The static readers accept a
 * missing panel, while customState() goes further and returns the state of a material panel
 * already showing the hub's values.
 */
#pragma once
// The output page opened over a red and a blue square with one machine, for the step panels, the
// material panel, the machine card and the print step.
#include <QLabel>

#include "localization/string_ext.h"
#include "output_page_fixture.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "pages/device/output_config/widgets/cutting_pad/cutting_pad_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/cutting_parameter_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_material/cutting_material_widget.h"
#include "pages/device/output_config/widgets/cutting_print/cutting_print_widget.h"
#include "pages/device/output_config/widgets/device_card/device_card_widget.h"
#include "widgets/modal_route/modal_route.h"

class OutputPanelsTest : public OutputPageTest {
protected:
    void TearDown() override {
        // Pop-ups close while the page that opened them still exists; only then does the page go,
        // and queued events run before the base fixture is taken down.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        view.reset();
        testutil::drainEvents();
        OutputPageTest::TearDown();
    }
    OutputConfigView& openPanels(bool withMachine = true) {
        boardWith({opfx::shape(0, 0, 20, opfx::kRed), opfx::shape(40, 0, 20, opfx::kBlue)});
        if (withMachine) {
            DeviceInfoModel d;
            d.deviceId = QStringLiteral("usb-1");
            d.productName = QStringLiteral("K");
            d.deviceSn = QStringLiteral("SN0012345678");
            DeviceManager::instance().devices.prepend(d);
        }
        view = std::make_unique<OutputConfigView>();
        view->resize(1400, 900);
        view->show();
        page = view->controller();
        EXPECT_TRUE(testutil::waitUntil([&] { return !page->colorGroups.isEmpty(); }));
        // Replies of the ready step's loaders land first, so the tests set the hub alone.
        testutil::drainEvents();
        return *view;
    }
    static PatternPtr mode(const QString& code, const QString& name = QString()) {
        auto m = std::make_shared<PatternInfoModel>(code);
        // Without a name the code stands in for it, so mode("PRINTABLE") is also named PRINTABLE.
        m->name = name.isEmpty() ? code : name;
        return m;
    }
    static QString headNumber(QWidget* panel) {
        auto* l = panel ? panel->findChild<QLabel*>(QStringLiteral("cutHeadNumber")) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
    static QString headTitle(QWidget* panel) {
        auto* l = panel ? panel->findChild<QLabel*>(QStringLiteral("cutHeadTitle")) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
    static QString local(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
    _CuttingMaterialWidget* material() {
        return view->parameterPanel() ? view->parameterPanel()->material() : nullptr;
    }
    // The hub holding a chosen material whose pressure runs from `lo` to `hi`.
    void materialRange(const QString& lo, const QString& hi, const QString& pressure) {
        auto m = std::make_shared<MaterialInfoModel>();
        m->materialName = QStringLiteral("PAPER");
        hub().cutMaterialType = m;
        // The hub's existing cutArgs are changed in place and nothing is rebuilt, so the caller
        // refreshes the widgets. Numbers are held as text.
        hub().cutArgs->pressureMin = lo;
        hub().cutArgs->pressureMax = hi;
        hub().cutArgs->pressure = pressure;
        hub().cutArgs->speedMin = QStringLiteral("1");
        hub().cutArgs->speedMax = QStringLiteral("10");
        hub().cutArgs->speed = QStringLiteral("5");
        hub().cutArgs->repeat = QStringLiteral("2");
    }
    // Cutting with standard cutting, a group selected, custom values shown.
    _CuttingMaterialWidgetState& customState() {
        // Mode, selection and parameter type are set before the rebuild, which has to bring up the
        // material panel. The panel's state then takes in the hub's values, and its own rebuild
        // shows them.
        hub().cutMode = mode(QStringLiteral("ORDINARY_CUTTING"));
        page->hasSelectedLayer = true;
        hub().cutParameterType = CutParameterType::custom;
        view->rebuild();
        EXPECT_TRUE(material());
        material()->state()->_handleParameterValue();
        material()->rebuild();
        return *material()->state();
    }

    std::unique_ptr<OutputConfigView> view;
    OutputConfigController* page = nullptr;
};
