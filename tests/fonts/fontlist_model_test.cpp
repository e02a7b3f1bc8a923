// Decoding and encoding of the catalogue records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/metadata/fontlist_model.h"

using Json = nlohmann::ordered_json;

// One row of the table below. When decodes is false the two expected texts are never compared.
struct FontDecodeCase {
    const char* name;
    const char* record;
    bool decodes;
    const char* id;
    const char* isCollection;
};

class FontDecode : public ::testing::TestWithParam<FontDecodeCase> {};

// An id or isCollection given as a number is kept as text, so 7 becomes "7".
TEST_P(FontDecode, ReadsTheRecordAsTheCatalogueMeansIt) {
    const FontDecodeCase& c = GetParam();
    const Json j = Json::parse(c.record);
    // A wrong type must throw; returning here keeps the second fromJson() call from throwing
    // outside the check.
    if (!c.decodes) {
        EXPECT_THROW(FontListData::fromJson(j), std::runtime_error);
        return;
    }
    const FontListData d = FontListData::fromJson(j);
    EXPECT_EQ(d.id.toStdString(), c.id);
    EXPECT_EQ(d.isCollection.toStdString(), c.isCollection);
}

// A missing or null id reads as the text "null". A number in fontName or language and a text in
// isCharge are refused, while null is accepted there. The last argument names each case after its
// first field, so these names must be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(
    Records, FontDecode,
    ::testing::ValuesIn(std::vector<FontDecodeCase>{
        {"NumericId", R"({"id":7,"isCollection":1})", true, "7", "1"},
        {"TextId", R"({"id":"f-7","isCollection":"0"})", true, "f-7", "0"},
        {"MissingId", R"({"fontName":"A"})", true, "null", "null"},
        {"NullId", R"({"id":null})", true, "null", "null"},
        {"NumberInFontName", R"({"id":1,"fontName":5})", false, "", ""},
        {"NumberInLanguage", R"({"language":1})", false, "", ""},
        {"TextInIsCharge", R"({"isCharge":"1"})", false, "", ""},
        {"NullsEverywhere", R"({"fontName":null,"isCharge":null,"logo":null})", true, "null", "null"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The code is compared as text in both forms, and a reply without "data" leaves the list unset,
// not empty.
TEST(FontListModel, CodeReadsAsTextWhetherNumberOrText) {
    EXPECT_EQ(Fontlist::fromJson(Json::parse(R"({"code":200})")).code, "200");
    EXPECT_EQ(Fontlist::fromJson(Json::parse(R"({"code":"200"})")).code, "200");
    EXPECT_FALSE(Fontlist::fromJson(Json::parse(R"({"code":"200"})")).data.has_value());
}

// The number 3 in the middle record makes that record fail alone; the list keeps A and C in their
// order.
TEST(FontListModel, ARecordThatFailsToDecodeIsSkippedAndTheRestKept) {
    const Fontlist f = Fontlist::fromJson(Json::parse(R"({"code":"200","data":[{"fontName":"A"},{"fontName":3},{"fontName":"C"}]})"));
    ASSERT_TRUE(f.data.has_value());
    ASSERT_EQ(f.data->size(), 2u);
    EXPECT_EQ((*f.data)[0].fontName, "A");
    EXPECT_EQ((*f.data)[1].fontName, "C");
}

// ordered_json keeps the order of insertion, so this checks the order of writing as well as the
// set of keys.
TEST(FontListModel, ToJsonWritesAllFifteenKeysInOrder) {
    FontListData d = FontListData::fromJson(Json::parse(R"({"fontName":"Lobster","id":3,"isSingleLine":0})"));
    std::vector<std::string> keys;
    const Json j = d.toJson();
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "family", "language", "remark", "fontName", "urlPath", "logo",
                                              "suffix", "cssInfo", "isSingleLine", "isCharge", "userId",
                                              "isCollection", "fontLoalPath", "type"}));
    // The numeric id 3 comes out as "3", while isSingleLine stays a number. Unset userId and
    // isCollection are written as the text "null", other unset fields as JSON null.
    EXPECT_EQ(j.dump(), R"({"id":"3","family":null,"language":null,"remark":null,"fontName":"Lobster","urlPath":null,)"
                        R"("logo":null,"suffix":null,"cssInfo":null,"isSingleLine":0,"isCharge":null,"userId":"null",)"
                        R"("isCollection":"null","fontLoalPath":null,"type":null})");
    // Decoding the output and encoding it again must change nothing, including the "null" texts.
    EXPECT_EQ(FontListData::fromJson(j).toJson(), j);
}
