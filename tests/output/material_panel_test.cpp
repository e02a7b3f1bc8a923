// The material panel: the pressure scale and its mapping, clamping and steps, the list fallbacks,
// the type pop-up width, and when the panel takes input.
#include <QFontMetrics>
#include <QLineEdit>

#include "output_panels_fixture.h"
#include "foundation/extensions/text_editing_controller.h"
#include "widgets/slider/custom_slider.h"

namespace {
using MField = _CuttingMaterialWidgetState::Field;

// Counts the requests the page sends and the answers (or failures) it has handled.
class AnswerCount : public Interceptor {
public:
    // When the two counts are equal, no request of the page is still waiting for its answer.
    int sent = 0, answered = 0;
    void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override {
        ++sent;
        // The request goes on only through next(), so the count must not take the place of that
        // call.
        handler.next(std::move(options));
    }
    void onResponse(HttpResponse response, ResponseInterceptorHandler handler) override {
        handler.next(std::move(response));
        // Raised after the response has been handed on, so a test that sees the new count does not
        // get ahead of that step.
        ++answered;
    }
    void onError(HttpError error, ErrorInterceptorHandler handler) override {
        handler.next(std::move(error));
        // A failure counts as an answer too, otherwise one failed request would keep the counts
        // apart for good.
        ++answered;
    }
};
}  // namespace

TEST_F(OutputPanelsTest, pressureShowsOnTheElevenPointScaleAndAnyEditStoresAllThree) {
    openPanels();
    materialRange(QStringLiteral("280"), QStringLiteral("700"), QStringLiteral("400"));
    auto& st = customState();
    // The scale runs from 1 to 11 over the material's range: 1 + (400 - 280) / (700 - 280) * 10 =
    // 3.857, shown as 3.9.
    EXPECT_EQ(st.pressureController->text(), "3.9");
    EXPECT_EQ(st.speedController->text(), "5");
    EXPECT_EQ(st.timesController->text(), "2");
    // One division for each tenth between 1 and 11. The speed moves in whole steps, so 1 to 10 has
    // 9.
    EXPECT_EQ(st.cutPressureDivisions, 100);
    EXPECT_EQ(st.cutSpeedDivisions, 9);
    st.updateCutPressureSpeedTimes(MField::speed, 7);
    // The way back from the rounded text: 280 + (3.9 - 1) / 10 * 420 = 401.8, stored as 402. An
    // edit of one field can thus move the stored pressure slightly.
    EXPECT_EQ(hub().cutArgs->pressure, "402") << "the pressure is stored again from the shown 3.9";
    EXPECT_EQ(hub().cutArgs->speed, "7");
    EXPECT_EQ(hub().cutArgs->repeat, "2");
}

TEST_F(OutputPanelsTest, theBuiltInArgumentsShowThreePointOne) {
    openPanels();
    hub().cutArgs = std::make_shared<CutTaskListArgs>(kCutTaskArgs());
    auto& st = customState();
    EXPECT_EQ(st.pressureController->text(), "3.1");
}

TEST_F(OutputPanelsTest, otherBrandsWorkInMachineUnits) {
    openPanels();
    hub().cutBrand = kOtherBrand();
    materialRange(QStringLiteral("10"), QStringLiteral("1000"), QStringLiteral("450"));
    auto& st = customState();
    // For this brand the scale is the material's own range with no mapping. It still moves in
    // tenths: (1000 - 10) * 10 = 9900 divisions.
    EXPECT_EQ(st.pressureScaleMin, 10);
    EXPECT_EQ(st.pressureScaleMax, 1000);
    EXPECT_EQ(st.cutPressureDivisions, 9900);
    st.updateCutPressureSpeedTimes(MField::pressure, 450.3);
    EXPECT_EQ(st.pressureController->text(), "450.3");
    // The field keeps the tenth while the stored argument is rounded to a whole number.
    EXPECT_EQ(hub().cutArgs->pressure, "450");
    const QList<QWidget*> kinds = material()->parameterTypeItems();
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_FALSE(kinds[0]->property("live").toBool()) << "STANDARD_PARAMETERS is inactive for other brands";
    EXPECT_TRUE(kinds[1]->property("live").toBool());
}

namespace {
// One call of updateCutPressureSpeedTimes: without a type the value is set as given, with up or
// down it is moved by one step first. The result is read from the field's text.
struct ClampCase {
    const char* name;
    MField field;
    const char* start;  // the field's text before
    double value;
    std::optional<ModifyType> type;
    const char* shown;
};
std::vector<ClampCase> clampCases() {
    // Pressure is held between 1.0 and 11.0 on the scale and steps by 0.1, so 3.9 goes up to 4.0.
    // Speed is held between 1 and 10. Passes have a lower limit of 1 and no upper one, so 99 goes
    // up to 100.
    return {
        {"pressureAboveTheScale", MField::pressure, "3.0", 12, std::nullopt, "11.0"},
        {"pressureBelowTheScale", MField::pressure, "3.0", 0.2, std::nullopt, "1.0"},
        {"pressureDownAtTheBottomStays", MField::pressure, "1.0", 1.0, ModifyType::down, "1.0"},
        {"pressureUpByATenth", MField::pressure, "3.9", 3.9, ModifyType::up, "4.0"},
        {"pressureUpAtTheTopStays", MField::pressure, "11.0", 11.0, ModifyType::up, "11.0"},
        {"speedZero", MField::speed, "5", 0, std::nullopt, "1"},
        {"speedAboveTheRange", MField::speed, "5", 40, std::nullopt, "10"},
        {"speedDownAtTheBottomStays", MField::speed, "1", 1, ModifyType::down, "1"},
        {"passesZero", MField::times, "2", 0, std::nullopt, "1"},
        {"passesDownFromTwo", MField::times, "2", 2, ModifyType::down, "1"},
        {"passesDownFromOne", MField::times, "1", 1, ModifyType::down, "1"},
        {"passesUpWithoutLimit", MField::times, "99", 99, ModifyType::up, "100"},
    };
}
class MaterialClampTest : public OutputPanelsTest, public ::testing::WithParamInterface<ClampCase> {};
}  // namespace

TEST_P(MaterialClampTest, keepsTheValueInItsRange) {
    const ClampCase& c = GetParam();
    openPanels();
    materialRange(QStringLiteral("280"), QStringLiteral("700"), QStringLiteral("400"));
    auto& st = customState();
    TextEditingController* ctl = c.field == MField::pressure ? st.pressureController
                                 : c.field == MField::speed  ? st.speedController
                                                             : st.timesController;
    // The call stores the three arguments from the shown texts, so the field has to hold the
    // starting text and not just receive the value.
    ctl->setText(QString::fromLatin1(c.start));
    st.updateCutPressureSpeedTimes(c.field, c.value, c.type);
    EXPECT_EQ(ctl->text(), QString::fromLatin1(c.shown));
}

// GoogleTest makes the test names out of the case names, so these must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(Clamping, MaterialClampTest, ::testing::ValuesIn(clampCases()),
                         [](const ::testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.name); });

TEST_F(OutputPanelsTest, aTypedTextThatIsNoNumberChangesNothing) {
    openPanels();
    materialRange(QStringLiteral("280"), QStringLiteral("700"), QStringLiteral("400"));
    auto& st = customState();
    st.speedController->setText(QStringLiteral("fast"));
    st.submitText(MField::speed);
    EXPECT_EQ(st.speedController->text(), "fast");
    EXPECT_EQ(st.pressureController->text(), "3.9");
    // Still 400 and not 402: a store would have written the pressure back from the shown 3.9, so
    // this shows that none took place.
    EXPECT_EQ(hub().cutArgs->pressure, "400");
    EXPECT_EQ(hub().cutArgs->speed, "5");
}

TEST_F(OutputPanelsTest, aOnePointPressureRangeShowsTheScaleBottomAndStoresItsMinimum) {
    openPanels();
    // With equal ends the mapping would divide by 300 - 300 = 0. The field shows the bottom of the
    // scale, the slider is disabled, and storing gives the minimum back.
    materialRange(QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("300"));
    auto& st = customState();
    EXPECT_EQ(st.pressureController->text(), "1.0");
    ASSERT_TRUE(material()->pressureSlider());
    EXPECT_FALSE(material()->pressureSlider()->isEnabled());
    st.updateCutPressureSpeedTimes(MField::speed, 6);
    EXPECT_EQ(hub().cutArgs->pressure, "300");

    hub().cutBrand = kOtherBrand();
    // Setting the brand field alone does not refresh the texts, so the state is told to read its
    // values again. The scale is now the range itself and shows 300.0.
    st._handleParameterValue();
    EXPECT_EQ(st.pressureController->text(), "300.0");
    st.updateCutPressureSpeedTimes(MField::speed, 6);
    EXPECT_EQ(hub().cutArgs->pressure, "300") << "never NaN or inf";
}

TEST_F(OutputPanelsTest, emptyListsFallBackToTheBuiltIns) {
    openPanels();
    hub().cutBrandList.clear();
    hub().cutMaterialTypeList.clear();
    // A state without a widget is enough here, since the entries are worked out from the lists,
    // mode and brand of hub().
    _CuttingMaterialWidgetState st;
    hub().cutMode = mode(QStringLiteral("PAINTING"));
    ASSERT_EQ(st.brandEntries().size(), 1u);
    EXPECT_EQ(st.brandEntries()[0], kCutBrand());
    hub().cutMode = mode(QStringLiteral("ORDINARY_CUTTING"));
    // Cutting offers the three built-in brands in this order, while drawing has just the first of
    // them.
    EXPECT_EQ(st.brandEntries(), (std::vector<BrandPtr>{kCutBrand(), kHvnBrand(), kOtherBrand()}));

    auto s1 = std::make_shared<MaterialSizeModel>(), s2 = std::make_shared<MaterialSizeModel>();
    s1->scantlingName = QStringLiteral("A4");
    s2->scantlingName = QStringLiteral("12*12");
    hub().cutMaterialSizeList = {s1, s2};
    // The 12*12 size moves to the front although the list gives A4 first.
    EXPECT_EQ(st.sizeEntries(), (std::vector<MaterialSizePtr>{s2, s1}));
    hub().cutMaterialSizeList.clear();
    EXPECT_EQ(st.sizeEntries(), (std::vector<MaterialSizePtr>{kCutMaterialSize()}));

    struct Row {
        const char* code;
        BrandPtr brand;
        MaterialInfoPtr expected;
    };
    // The built-in type depends on the mode, and the other brand has its own type for both cutting
    // modes.
    const Row rows[] = {
        {"PAINTING", kCutBrand(), kPaintingMaterialType()},
        {"PRINTABLE", kCutBrand(), kNrvHvnPrintCutMaterialType()},
        {"ORDINARY_CUTTING", kHvnBrand(), kNrvHvnCutMaterialType()},
        {"PRINTABLE", kOtherBrand(), kOtherPrintCutMaterialType()},
        {"ORDINARY_CUTTING", kOtherBrand(), kOtherCutMaterialType()},
    };
    for (const Row& r : rows) {
        hub().cutMode = mode(QString::fromLatin1(r.code));
        hub().cutBrand = r.brand;
        EXPECT_EQ(st.typeEntries(), (std::vector<MaterialInfoPtr>{r.expected})) << r.code << " " << r.brand->brandName->toStdString();
    }
}

TEST_F(OutputPanelsTest, aLongMaterialNameWidensTheTypePopUp) {
    openPanels();
    auto m = std::make_shared<MaterialInfoModel>();
    m->materialName = QStringLiteral("AN EXTRAORDINARILY LONG MATERIAL NAME THAT NO TRANSLATION SHORTENS AT ALL");
    hub().cutMaterialTypeList = {m};
    _CuttingMaterialWidgetState st;
    const QFont font = _OutputCommonWidget::labelStyle().toFont();
    const double text = QFontMetrics(font).horizontalAdvance(*m->materialName);
    // The name alone must be wider than the minimum, so that the width checked next can come only
    // from the text plus its 60 pixels.
    ASSERT_GT(text, 316);
    EXPECT_EQ(st.measureTypeWidth(font), text + 60);
    hub().cutMaterialTypeList.clear();
    // A new state, so that nothing measured for the long name carries over. Without it the width
    // stays at its minimum of 316.
    _CuttingMaterialWidgetState shortOne;
    EXPECT_EQ(shortOne.measureTypeWidth(font), 316);
}

TEST_F(OutputPanelsTest, withoutASelectedGroupOrWithDisagreeingGroupsNothingReacts) {
    openPanels();
    hub().cutMode = mode(QStringLiteral("ORDINARY_CUTTING"));
    // Two conditions make the panel active, a selected group and groups that agree. They are
    // switched off one at a time, so each is seen to block the pop-up by itself.
    page->hasSelectedLayer = false;
    view->rebuild();
    ASSERT_TRUE(material());
    EXPECT_FALSE(material()->active());
    _PopButton* brand = material()->popButton(_PopType::brand);
    ASSERT_TRUE(brand);
    QTest::mouseClick(brand, Qt::LeftButton);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty()) << "no pop-up without a selected group";

    page->hasSelectedLayer = true;
    view->parameterPanel()->enable = false;
    view->rebuild();
    EXPECT_FALSE(material()->active());
    // The button is looked up again, as the rebuild may have replaced the one held from before.
    QTest::mouseClick(material()->popButton(_PopType::brand), Qt::LeftButton);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty()) << "no pop-up while the groups disagree";

    view->parameterPanel()->enable = true;
    view->rebuild();
    EXPECT_TRUE(material()->active());
    QTest::mouseClick(material()->popButton(_PopType::brand), Qt::LeftButton);
    // The same click now opens one pop-up, which shows that the empty route lists above were not
    // due to clicks that missed.
    EXPECT_EQ(ModalRoute::openRoutes().size(), 1);
}

TEST_F(OutputPanelsTest, aRebuildWhileTypingKeepsTheFieldFocusAndText) {
    openPanels();
    materialRange(QStringLiteral("280"), QStringLiteral("700"), QStringLiteral("400"));
    customState();
    QWidget* box = material()->customBox();
    ASSERT_TRUE(box);
    QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    QLineEdit* pressure = fields.first();
    view->activateWindow();
    pressure->setFocus();
    // Moves the cursor to the end, so that the typed 5 is appended and does not replace a selected
    // text.
    QTest::keyClick(pressure, Qt::Key_End);
    QTest::keyClicks(pressure, QStringLiteral("5"));
    const QString typed = pressure->text();
    view->rebuild();
    EXPECT_EQ(material()->customBox(), box) << "the box is kept";
    EXPECT_EQ(pressure->text(), typed);
    // Without an active window, Qt may report no focus widget at all, and that case is accepted
    // too.
    EXPECT_TRUE(pressure->hasFocus() || !QApplication::focusWidget());
}

TEST_F(OutputPanelsTest, aMaterialsNoteThatWrapsShowsWhole) {
    // The page's own material answers reset the chosen type when they arrive: the test's comes after them.
    auto answers = std::make_shared<AnswerCount>();
    // Added before the page opens, so that its first requests are counted as well.
    client.addInterceptor(answers);
    openPanels();
    testutil::drainEvents();
    // At least one request is required, since 0 == 0 would end the wait before the page had asked
    // for anything.
    ASSERT_TRUE(testutil::waitUntil([&] { return answers->sent > 0 && answers->answered == answers->sent; }));
    testutil::drainEvents();
    hub().cutMode = mode(QStringLiteral("PRINTABLE"), QStringLiteral("PRINT_THEN_CUT"));
    hub().printComplete = true;
    auto m = std::make_shared<MaterialInfoModel>();
    m->materialName = QStringLiteral("PRINTABLE_VINYL_STICKER_PAPER");
    m->remark = QStringLiteral("PRINTABLE_VINYL_STICKER_PAPER_REMARK");
    hub().cutMaterialType = m;
    page->hasSelectedLayer = true;
    view->rebuild();
    ASSERT_TRUE(material());
    material()->rebuild();
    // The panel may rebuild itself meanwhile: the note is looked up again after every wait.
    ASSERT_TRUE(testutil::waitUntil([&] { return material() && material()->remarkLabel() && material()->remarkLabel()->isVisible(); }));
    testutil::drainEvents();
    ASSERT_TRUE(material() && material()->remarkLabel());
    QLabel* note = material()->remarkLabel();
    EXPECT_EQ(note->text(), local("PRINTABLE_VINYL_STICKER_PAPER_REMARK"));
    // One and a half lines is the dividing mark: a note on one line stays below it and a wrapped
    // one exceeds it. Without the wrap, the height check after it would prove nothing.
    const int lineHeight = QFontMetrics(note->font()).lineSpacing();
    const int needed = note->heightForWidth(note->width());
    ASSERT_GT(needed, lineHeight * 3 / 2) << "the note wraps to two lines at this width";
    EXPECT_GE(note->height(), needed) << "its wrapped lines fit its height";
    // Nothing around it cuts it off.
    for (QWidget* w = note; w->parentWidget() && w != material(); w = w->parentWidget())
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString();
}
