/*
 * Builds the output page's fixed mode, size, brand and material records and turns its enumerations
 * into text. The make helpers fill a mutable model and hand it back as a shared pointer to const,
 * so holders share a record without being able to write through it. Each accessor keeps its result
 * in a function-local static, and later calls return a reference to that same object. Since these
 * are functions and not globals, one may call another, as the default task arguments do with the
 * standard cut mode, without depending on the order in which globals are initialised.
 */
#include "core/utils/contants.h"

#include <initializer_list>
#include <utility>

namespace {

// Indexed by the numeric value of OutputType, so the order must follow the enumeration exactly:
// cutPad has the value 2 and takes the third entry. A new enumerator needs its name at the same
// position here, otherwise the names after it shift and the last value reads past the end.
const char* const kOutputTypeNames[] = {
    "cutMode",         "popCutMode",          "cutPad",
    "popCutPad",       "cutParameter",        "popCutParameter",
    "cutLayers",       "cutAllParameter",     "cutPrint",
    "resetAllLayersParam", "updateSelectLayerMirror", "updateSelectLayerCutArgs",
    "updateSelectLayerMaterialSize", "updateSelectLayerBrand", "handleSelectLayer",
};

PatternPtr makeMode(const char* name, const char* code) {
    auto m = std::make_shared<PatternInfoModel>();
    // Both built-in modes carry one id, and neither has a type.
    m->id = QStringLiteral("1714532454435000322");
    m->createTime = QStringLiteral("2024-01-17 14:28:09");
    m->name = QString::fromLatin1(name);
    m->code = QString::fromLatin1(code);
    m->status = QStringLiteral("1");
    m->remark = QString::fromLatin1(name);
    return m;
}

// The inch text is the same for every size built here; the name, the metric texts and the type
// come from the caller.
MaterialSizePtr makeSize(const char* id, const char* name, const char* cm, const char* mm, const char* type) {
    auto s = std::make_shared<MaterialSizeModel>();
    s->id = QString::fromLatin1(id);
    s->scantlingName = QString::fromLatin1(name);
    s->inch = QStringLiteral("12*12");
    s->centimeter = QString::fromLatin1(cm);
    s->millimeter = QString::fromLatin1(mm);
    s->materialType = QString::fromLatin1(type);
    return s;
}

BrandPtr makeBrand(const char* id, const char* name) {
    auto b = std::make_shared<BrandInfoModel>();
    b->id = QString::fromLatin1(id);
    b->brandName = QString::fromLatin1(name);
    return b;
}

MaterialInfoPtr makeType(const char* name, std::initializer_list<std::pair<const char*, const char*>> entries) {
    auto m = std::make_shared<MaterialInfoModel>();
    // All types made here share this id, and several share a name as well, so neither identifies a
    // record; the entries in the list are what set them apart.
    m->id = QStringLiteral("1714532554171355137");
    m->materialName = QString::fromLatin1(name);
    m->typeName = QStringLiteral("CuttingSupplies");
    QList<MaterialCutVOModel> list;
    for (const auto& [k, v] : entries) {
        MaterialCutVOModel e;
        e.materialKey = QString::fromLatin1(k);
        e.value = QString::fromLatin1(v);
        list.append(e);
    }
    m->materialCutVO = std::move(list);
    return m;
}

}  // namespace

// Anything other than cutting is named drawing, so a third mode would need a branch of its own.
QString enumName(OutputWorkMode v) {
    return v == OutputWorkMode::cutting ? QStringLiteral("OutputWorkMode.cutting") : QStringLiteral("OutputWorkMode.drawing");
}

QString enumName(CutParameterType v) {
    return v == CutParameterType::normal ? QStringLiteral("CutParameterType.normal") : QStringLiteral("CutParameterType.custom");
}

QString enumName(OutputType v) {
    return QStringLiteral("OutputType.") + QString::fromLatin1(kOutputTypeNames[static_cast<int>(v)]);
}

const CutTaskListArgs& kCutTaskArgs() {
    static const CutTaskListArgs args = [] {
        CutTaskListArgs a;
        // The dimensions are derived from the standard cut mode; calling its accessor here builds
        // that record first if nothing has asked for it yet.
        a.dimensions = CutModeEx::dimensions(*kCutMode());
        a.speed = QStringLiteral("5");
        a.speedMin = QStringLiteral("1");
        a.speedMax = QStringLiteral("9");
        a.pressure = QStringLiteral("230");
        a.pressureMin = QStringLiteral("100");
        a.pressureMax = QStringLiteral("730");
        a.repeat = QStringLiteral("1");
        return a;
    }();
    return args;
}

const PatternPtr& kCutMode() {
    static const PatternPtr m = makeMode("STANDARD_CUT", "ORDINARY_CUTTING");
    return m;
}

const PatternPtr& kPrintCutMode() {
    static const PatternPtr m = makeMode("PRINT_THEN_CUT", "PRINTABLE");
    return m;
}

// Unlike the results of makeType, this record has its own id and type name and an empty list of
// cut values, so a search for a press or speed key finds nothing in it.
const MaterialInfoPtr& kCutPad() {
    static const MaterialInfoPtr m = [] {
        auto p = std::make_shared<MaterialInfoModel>();
        p->id = QStringLiteral("1778301917856501762");
        p->materialName = QStringLiteral("CUTTING_MAT");
        p->materialCutVO = QList<MaterialCutVOModel>();
        p->typeName = QStringLiteral("CutMat");
        p->remark = QStringLiteral("");
        return p;
    }();
    return m;
}

// The type text equals the typeName of kCutPad, while kCutMaterialSize carries the one that
// makeType sets.
const MaterialSizePtr& kCutPadSize() {
    static const MaterialSizePtr s = makeSize("1778309293846224898", "12*12", "30.49*30.49", "304.80*304.80", "CutMat");
    return s;
}

const MaterialSizePtr& kCutMaterialSize() {
    static const MaterialSizePtr s = makeSize("1", "12*12 Inch", "2.55*2.55", "25.40*25.40", "CuttingSupplies");
    return s;
}

// The other-brands entry carries the same id as the first named brand.
const BrandPtr& kCutBrand() {
    static const BrandPtr b = makeBrand("1710840261396553729", "Norvel");
    return b;
}

const BrandPtr& kHvnBrand() {
    static const BrandPtr b = makeBrand("1714522990516514817", "Halvern");
    return b;
}

const BrandPtr& kOtherBrand() {
    static const BrandPtr b = makeBrand("1710840261396553729", "OTHER");
    return b;
}

const MaterialInfoPtr& kNrvHvnCutMaterialType() {
    static const MaterialInfoPtr m =
        makeType("HEAT_TRANSFER_VINYL", {{"pressDefault", "400"}, {"pressMin", "280"}, {"pressMax", "700"},
                                         {"speedDefault", "5"}, {"speedMax", "10"}, {"speedMin", "1"},
                                         {"cuttingNumber", "1"}});
    return m;
}

// The speed entries equal those of kNrvHvnCutMaterialType, but the press range is narrower, 310 to
// 530 instead of 280 to 700, and its default lies only 10 above the minimum.
const MaterialInfoPtr& kNrvHvnPrintCutMaterialType() {
    static const MaterialInfoPtr m =
        makeType("PRINTABLE_VINYL_STICKER_PAPER", {{"pressDefault", "320"}, {"pressMin", "310"}, {"pressMax", "530"},
                                                   {"speedDefault", "5"}, {"speedMax", "10"}, {"speedMin", "1"},
                                                   {"cuttingNumber", "1"}});
    return m;
}

// Holds press entries only, with the default equal to the minimum. Code that looks for
// speedDefault or cuttingNumber must cope with finding no entry.
const MaterialInfoPtr& kOtherCutMaterialType() {
    static const MaterialInfoPtr m =
        makeType("HEAT_TRANSFER_VINYL", {{"pressDefault", "10"}, {"pressMin", "10"}, {"pressMax", "1000"}});
    return m;
}

const MaterialInfoPtr& kOtherPrintCutMaterialType() {
    static const MaterialInfoPtr m =
        makeType("PRINTABLE_VINYL_STICKER_PAPER", {{"pressDefault", "10"}, {"pressMin", "10"}, {"pressMax", "1000"}});
    return m;
}

// Gives defaults without any minimum or maximum entries, so no range can be read from this record.
const MaterialInfoPtr& kPaintingMaterialType() {
    static const MaterialInfoPtr m =
        makeType("HEAT_TRANSFER_VINYL", {{"pressDefault", "450"}, {"speedDefault", "5"}, {"cuttingNumber", "1"}});
    return m;
}
