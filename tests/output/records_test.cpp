/*
 * Checks how the material, brand, pattern and cut argument records are read from JSON and written
 * back, and which values the lookups and shared constants give. One table of good and bad values
 * is run through several record types by a template, which reads an entry with fromJson and
 * inspects what toJson writes. Strict records reject a value of the wrong type, while the pattern
 * record and some envelope codes turn it into text. The JSON type keeps insertion order, so whole
 * dumps can be compared as strings, key order included.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/utils/contants.h"
#include "pages/device/calibration/model/material_models.h"

using Json = nlohmann::ordered_json;

namespace {

struct StrictRow {
    const char* name;
    // Goes through the JSON parser, so a text carries its own quotes while 7 becomes a number. It
    // is stored under whichever key checkStrict is given.
    const char* value;  // JSON text of the "id" member; nullptr: key missing
    // True when fromJson must throw; kept is then not looked at.
    bool fails;
    // The text expected back from toJson. Without a value, the key must be written as null.
    std::optional<QString> kept;
};

// Every strictly read record treats a member alike: text kept, missing or null absent, else fail.
const StrictRow kStrictRows[] = {
    {"text", R"("a1")", false, QStringLiteral("a1")},
    {"missing", nullptr, false, std::nullopt},
    {"null", "null", false, std::nullopt},
    {"number", "7", true, std::nullopt},
    {"object", R"({"v":"a1"})", true, std::nullopt},
};

// Model needs a static fromJson and a toJson that writes the key even when its value is absent,
// because indexing a const JSON object with a missing key is undefined. A key like materialCutVO,
// left out when absent, does not fit.
template <class Model>
void checkStrict(const char* key) {
    for (const StrictRow& row : kStrictRows) {
        SCOPED_TRACE(std::string(key) + " " + row.name);
        Json entry = Json::object();
        // A null pointer leaves the key out altogether, which is a different input from the JSON
        // null of the next row, though both must end as absent.
        if (row.value) entry[key] = Json::parse(row.value);
        if (row.fails) {
            EXPECT_THROW(Model::fromJson(entry), JsonDecodeError);
            continue;
        }
        // Going through toJson lets one template check every model without knowing the name of its
        // C++ member.
        const Json written = Model::fromJson(entry).toJson();
        if (row.kept) {
            EXPECT_EQ(written[key], Json(row.kept->toStdString()));
        } else {
            EXPECT_TRUE(written[key].is_null());
        }
    }
}

}  // namespace

TEST(MaterialRecords, strictReadingPerRecord) {
    checkStrict<MaterialSizeModel>("inch");
    checkStrict<MaterialCutVOModel>("value");
    checkStrict<MaterialInfoModel>("materialName");
    checkStrict<BrandInfoModel>("brandName");
    // Accepted but not kept; a number there still fails, "status" may be anything.
    EXPECT_THROW(BrandInfoModel::fromJson(Json{{"remark", 3}}), JsonDecodeError);
    // status and isDeleted are accepted in other types than text and dropped on writing, while the
    // brandName that was not given still appears as null.
    EXPECT_EQ(BrandInfoModel::fromJson(Json{{"status", 1}, {"isDeleted", false}, {"id", "9"}}).toJson().dump(),
              R"({"id":"9","brandName":null})");
}

TEST(MaterialRecords, patternTakesTextForms) {
    // Unlike the strict records, a number is taken as its text here, so id 7 becomes "7".
    const PatternInfoModel m = PatternInfoModel::fromJson(Json::parse(R"({"id": 7, "code": "PRINTABLE"})"));
    EXPECT_EQ(m.id, QStringLiteral("7"));
    EXPECT_EQ(m.code, QStringLiteral("PRINTABLE"));
    // A missing name or type turns into the four letters null, not into an absent value. Code
    // testing for emptiness would take it for a real name.
    EXPECT_EQ(m.name, QStringLiteral("null"));
    EXPECT_EQ(m.type, QStringLiteral("null"));
    // A missing remark becomes an empty text, unlike name and type above.
    EXPECT_EQ(m.remark, QString());
    EXPECT_TRUE(m.isPrintable());
    // Only an object is read.
    EXPECT_FALSE(PatternInfoModel::fromJson(Json::array()).code.has_value());
}

TEST(MaterialRecords, envelopes) {
    // A null data member counts as no list at all.
    const BrandResponseModel noData = BrandResponseModel::fromJson(Json::parse(R"({"code":"200","data":null})"));
    EXPECT_EQ(noData.code, QStringLiteral("200"));
    EXPECT_FALSE(noData.data.has_value());
    EXPECT_EQ(BrandResponseModel::fromJson(Json::parse(R"({"code":200})")).code, QStringLiteral("200"));
    // The brand envelope turns a missing code into the text null; the material type envelope
    // further down leaves it absent.
    EXPECT_EQ(BrandResponseModel::fromJson(Json::object()).code, QStringLiteral("null"));

    // The first entry is sound, but the numeric inch in the second makes the whole response fail,
    // so no partial list comes back.
    const char* badInch = R"({"code":"200","data":[{"id":"1","inch":"12*12"},{"id":"2","inch":12}]})";
    EXPECT_THROW(MaterialSizeResponseModel::fromJson(Json::parse(badInch)), JsonDecodeError);
    EXPECT_THROW(MaterialSizeResponseModel::fromJson(Json::parse(R"({"code":"200","message":5})")), JsonDecodeError);

    // A null entry is kept as a record without values, so the list still has two entries and the
    // second keeps index 1.
    const auto sizes = MaterialSizeResponseModel::fromJson(Json::parse(R"({"code":"200","data":[null,{"id":"2"}]})"));
    ASSERT_TRUE(sizes.data.has_value());
    ASSERT_EQ(sizes.data->size(), 2);
    EXPECT_FALSE((*sizes.data)[0]->id.has_value());
    EXPECT_EQ((*sizes.data)[1]->id, QStringLiteral("2"));

    const auto types = MaterialTypeResponseModel::fromJson(Json::parse(R"({"data":[{"id":"t"}]})"));
    EXPECT_FALSE(types.code.has_value());
    ASSERT_TRUE(types.data.has_value());
    EXPECT_FALSE((*types.data)[0]->materialCutVO.has_value());
}

TEST(MaterialRecords, writtenJsonKeepsKeyOrder) {
    struct Row {
        Json written;
        const char* expected;
    };
    // A copy, so that cutting the list short leaves the shared record as it was for other tests.
    MaterialInfoModel withList = *kPaintingMaterialType();
    // One entry is enough to show how nested records are written, and keeps the expected text
    // short.
    withList.materialCutVO->resize(1);
    // The rows also fix how a list is written: an empty materialCutVO appears as [], an absent one
    // has no key at all, as in the row with id x.
    const Row rows[] = {
        {kCutPadSize()->toJson(),
         R"({"id":"1778309293846224898","scantlingName":"12*12","inch":"12*12","centimeter":"30.49*30.49","millimeter":"304.80*304.80","materialType":"CutMat"})"},
        {kCutPad()->toJson(),
         R"({"id":"1778301917856501762","materialName":"CUTTING_MAT","typeName":"CutMat","materialCutVO":[],"remark":""})"},
        {withList.toJson(),
         R"({"id":"1714532554171355137","materialName":"HEAT_TRANSFER_VINYL","typeName":"CuttingSupplies","materialCutVO":[{"materialKey":"pressDefault","value":"450","materialId":null}],"remark":null})"},
        {MaterialInfoModel::fromJson(Json{{"id", "x"}}).toJson(),
         R"({"id":"x","materialName":null,"typeName":null,"remark":null})"},
        {kPrintCutMode()->toJson(),
         R"({"id":"1714532454435000322","createTime":"2024-01-17 14:28:09","name":"PRINT_THEN_CUT","code":"PRINTABLE","type":null,"remark":"PRINT_THEN_CUT","status":"1"})"},
        {kOtherBrand()->toJson(), R"({"id":"1710840261396553729","brandName":"OTHER"})"},
        {kCutTaskArgs().toJson(),
         R"({"device_id":null,"svg":null,"scale":null,"dx":null,"dy":null,"dimensions":[863.9999999999882,863.9999999999882],"channel":null,"speed":"5","speedMax":"9","speedMin":"1","pressure":"230","pressureMin":"100","pressureMax":"730","repeat":"1","flipX":false,"flipY":false,"workWidth":null,"workHeight":null,"scaleLocked":null})"},
    };
    // Comparing dumps makes the order of keys count, so moving a line in a toJson breaks a row
    // here even when the values stay the same.
    for (const Row& r : rows) EXPECT_EQ(r.written.dump(), r.expected);
}

TEST(MaterialRecords, cutArgsWriteMachineNumbersAsTexts) {
    // A copy of the defaults; only the members set below differ from the dump in the test above.
    CutTaskListArgs a = kCutTaskArgs();
    a.deviceId = QStringLiteral("d1");
    a.svg = QStringLiteral("<svg/>");
    a.channel = QStringLiteral("2");
    a.flipX = true;
    a.flipY = true;  // never written as set
    a.scaleLocked = true;
    const Json j = a.toJson();
    EXPECT_EQ(j["device_id"], "d1");
    EXPECT_EQ(j["svg"], "<svg/>");
    EXPECT_EQ(j["channel"], "2");
    EXPECT_EQ(j["flipX"], true);
    // flipY was set to true and is still written as false, whereas flipX follows its member.
    EXPECT_EQ(j["flipY"], false);
    EXPECT_EQ(j["scaleLocked"], true);
    // Speeds and pressures go out as quoted texts such as "230", so a reader expecting numbers
    // must convert them.
    EXPECT_TRUE(j["pressure"].is_string());
}

TEST(MaterialRecords, lookups) {
    const QList<double> mat{863.9999999999882, 863.9999999999882};
    // An unknown code such as ELSE gets the same mat size as the cutting and painting modes.
    for (const char* code : {"PAINTING", "ORDINARY_CUTTING", "ELSE"})
        EXPECT_EQ(CutModeEx::dimensions(PatternInfoModel(QString::fromLatin1(code))), mat) << code;
    // Print then cut works on the page instead of the mat, with the same 595.3 by 841.9 as the
    // printed document's viewBox.
    EXPECT_EQ(CutModeEx::dimensions(*kPrintCutMode()), (QList<double>{595.3, 841.9}));

    EXPECT_EQ(TypeStringEx::cutModeType(QStringLiteral("0")), QStringLiteral("CUTTING"));
    EXPECT_EQ(TypeStringEx::cutModeType(QStringLiteral("1")), QStringLiteral("PAINTING"));
    // Anything unknown falls back to CUTTING.
    EXPECT_EQ(TypeStringEx::cutModeType(QStringLiteral("x")), QStringLiteral("CUTTING"));

    // A key the material does not list gives no value, not an empty text.
    EXPECT_FALSE(MaterialInfoEx::materialParameterValue(*kOtherCutMaterialType(), QStringLiteral("speedMax")));
    EXPECT_EQ(MaterialInfoEx::materialParameterValue(*kOtherCutMaterialType(), QStringLiteral("pressMax")),
              QStringLiteral("1000"));
    // A material without a parameter list is a valid argument and also gives no value.
    EXPECT_FALSE(MaterialInfoEx::materialParameterValue(MaterialInfoModel{}, QStringLiteral("pressMax")));
}

TEST(OutputConstants, sharedIdsAndNames) {
    // Both pairs share an id, so code that compares ids cannot tell the two apart.
    EXPECT_EQ(kPrintCutMode()->id, kCutMode()->id);
    EXPECT_EQ(kOtherBrand()->id, kCutBrand()->id);
    // Same id, yet two separate objects, so comparing the constants themselves does distinguish
    // them.
    EXPECT_NE(kOtherBrand(), kCutBrand());
    // The name carries its type in front, as in OutputType.cutPad, which keeps equal values of
    // different enums apart.
    EXPECT_EQ(enumName(OutputType::cutPad), QStringLiteral("OutputType.cutPad"));
    EXPECT_EQ(enumName(OutputType::handleSelectLayer), QStringLiteral("OutputType.handleSelectLayer"));
    EXPECT_EQ(enumName(OutputWorkMode::drawing), QStringLiteral("OutputWorkMode.drawing"));
    EXPECT_EQ(enumName(CutParameterType::custom), QStringLiteral("CutParameterType.custom"));
}
