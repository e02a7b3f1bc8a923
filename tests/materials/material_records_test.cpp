/*
 * Checks how replies from the material service become records and how records become JSON again.
 * Each test parses a literal reply, reads it through a record's fromJson or a helper, and then
 * inspects the fields; several also compare what toJson writes with what came in. The cases
 * concentrate on odd input: missing keys, null, values of another type and ids with reserved
 * characters. The tests share no state, so they can run in any order or alone.
 */
#include <gtest/gtest.h>

#include "pages/material/model/material_models.h"
#include "pages/material/model/material_service.h"

namespace {

using MaterialJson::Json;

struct EnvelopeCase {
    // Becomes the last part of the generated test's name, so it must be unique within its table
    // and hold only letters, digits or underscores.
    const char* name;
    const char* reply;
    bool success;
};

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

// The code counts as 200 whether it arrives as text or as a number. The boolean, the missing code
// and a reply that is an array must give false rather than throw.
TEST_P(EnvelopeTest, CodeIsComparedAsText) {
    EXPECT_EQ(MaterialJson::isSuccess(Json::parse(GetParam().reply)), GetParam().success);
}

INSTANTIATE_TEST_SUITE_P(Records, EnvelopeTest,
                         ::testing::Values(EnvelopeCase{"TextCode", R"({"code":"200"})", true},
                                           EnvelopeCase{"NumberCode", R"({"code":200})", true},
                                           EnvelopeCase{"Refused", R"({"code":"500"})", false},
                                           EnvelopeCase{"NoCode", R"({"msg":"x"})", false},
                                           EnvelopeCase{"NotAnObject", R"([200])", false},
                                           EnvelopeCase{"BooleanCode", R"({"code":true})", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Comparing the dumped text, not just the fields, also catches a number written in another form,
// such as 2 turned into 2.0.
TEST(MaterialRecords, ListRecordReadsEveryFieldAndWritesThemBackInOrder) {
    const Json j = Json::parse(R"({"id":"m1","name":"Star","code":"PW1","price":"$1.99","coverPicPath":"http://x/c.png",
                                   "designType":2,"isFree":0,"isCollection":1})");
    const MaterialListRecords r = MaterialListRecords::fromJson(j);
    EXPECT_EQ(r.id, QStringLiteral("m1"));
    EXPECT_EQ(r.designType, 2);
    EXPECT_TRUE(r.isCollected());
    EXPECT_EQ(r.toJson().dump(), j.dump());
}

TEST(MaterialRecords, AFieldOfAnotherTypeIsAbsentAndTheRestIsRead) {
    const MaterialListRecords r =
        MaterialListRecords::fromJson(Json::parse(R"({"id":7,"name":"Star","designType":"2","isFree":1.0,"price":null})"));
    EXPECT_FALSE(r.id);
    EXPECT_EQ(r.name, QStringLiteral("Star"));
    EXPECT_FALSE(r.designType);
    EXPECT_FALSE(r.isFree);
    EXPECT_FALSE(r.price);
    EXPECT_EQ(r.toJson().dump(), R"({"name":"Star"})");
    const MaterialInfo info = MaterialInfo::fromJson(Json::parse(R"({"id":"m1","author":5,"description":"d","isCollection":1})"));
    EXPECT_FALSE(info.author);
    EXPECT_FALSE(info.isCollection) << "a boolean field given a number";
    EXPECT_EQ(info.description, QStringLiteral("d"));
}

struct CollectionCase {
    const char* name;
    const char* value;  // nullptr: the key is absent
    bool collected;
};

class CollectionTest : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionTest, OnlyTheIntegerOneIsAFavourite) {
    Json j = Json::object();
    j["id"] = "m1";
    // Parsing the fragment keeps its JSON type: 1 becomes an integer, while "1" in quotes stays
    // text.
    if (GetParam().value) j["isCollection"] = Json::parse(GetParam().value);
    const MaterialListRecords r = MaterialListRecords::fromJson(j);
    EXPECT_EQ(r.isCollected(), GetParam().collected);
    EXPECT_EQ(r.toJson(), j) << "the value is kept as sent";
}

INSTANTIATE_TEST_SUITE_P(Records, CollectionTest,
                         ::testing::Values(CollectionCase{"One", "1", true}, CollectionCase{"Zero", "0", false},
                                           CollectionCase{"True", "true", false}, CollectionCase{"TextOne", R"("1")", false},
                                           CollectionCase{"Absent", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AttrCase {
    const char* name;
    const char* json;
    int children;  // -1: no list
};

class AttrChildrenTest : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttrChildrenTest, ChildrenListOnlyWhenTheKeyHoldsAList) {
    const Attr a = Attr::fromJson(Json::parse(GetParam().json));
    // A count of -1 expects no list and 0 expects a list that is present but empty, so the test is
    // >= 0 and not > 0.
    ASSERT_EQ(a.children.has_value(), GetParam().children >= 0);
    if (a.children) { EXPECT_EQ(a.children->size(), GetParam().children); }
    // An empty list must be written back as a key, while null, read as no list, must not reappear.
    EXPECT_EQ(a.toJson().contains("children"), GetParam().children >= 0);
}

INSTANTIATE_TEST_SUITE_P(Records, AttrChildrenTest,
                         ::testing::Values(AttrCase{"Absent", R"({"id":"g"})", -1},
                                           AttrCase{"Null", R"({"id":"g","children":null})", -1},
                                           AttrCase{"Empty", R"({"id":"g","children":[]})", 0},
                                           AttrCase{"Two", R"({"id":"g","children":[{"id":"a"},{"id":"b","children":[]}]})", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The child has a key and value that its parent lacks, and hasChildren is false in one and true in
// the other, so a default written for a missing field or a dropped false would break the equality.
TEST(MaterialRecords, NestedAttrsRoundTrip) {
    const Json j = Json::parse(
        R"({"id":"g","parentId":"0","children":[{"id":"a","parentId":"g","hasChildren":false,"title":"A","key":"a","value":"A"}],"hasChildren":true,"title":"G"})");
    EXPECT_EQ(Attr::fromJson(j).toJson(), j);
}

TEST(MaterialRecords, DetailWithNullDataHasNoInfo) {
    // The numeric code 200 is read as the text "200", the same form a text code has.
    const MaterialDetail none = MaterialDetail::fromJson(Json::parse(R"({"code":200,"msg":"ok","data":null,"success":true})"));
    EXPECT_EQ(none.code, QStringLiteral("200"));
    EXPECT_FALSE(none.data);
    const MaterialDetail some = MaterialDetail::fromJson(Json::parse(R"({"code":"200","data":{"id":"m1","designType":"Cut"}})"));
    ASSERT_TRUE(some.data);
    EXPECT_EQ(some.data->designType, QStringLiteral("Cut")) << "text here, an integer in the list record";
}

TEST(MaterialRecords, ThemesAndBannersKeepTheirKeyLists) {
    // The bare 3 is dropped, so three elements give two themes, and the second has only an id to
    // read.
    const QList<MaterialSubjectData> themes = subjectsOf(Json::parse(R"([{"id":"t","attrIds":["a","b"]},{"id":"u"},3])"));
    ASSERT_EQ(themes.size(), 2) << "elements that are not objects are skipped";
    EXPECT_EQ(themes[0].attrIds, QStringList({"a", "b"}));
    EXPECT_FALSE(themes[1].mateCount);
    const QList<MaterialBannerData> banners = bannersOf(Json::parse(R"([{"id":"b","link":"","attrIds":["x"]}])"));
    EXPECT_EQ(banners[0].link, QString(""));
    // The keys are joined in the order given; sorting them would give 1,2,4.
    EXPECT_EQ(MaterialJson::joinKeys({"1", "4", "2"}), QStringLiteral("1,4,2"));
}

// The slash, question mark and hash are escaped as %2F, %3F and %23, while dots and hyphens stay.
// Left as they are, the slashes in ../../x would add path segments, the question mark would start
// a query and the hash a fragment.
TEST(MaterialRecords, IdsStayOnePathSegment) {
    EXPECT_EQ(MaterialService::withId(QStringLiteral("http://h/material_v2/material/detail"), QStringLiteral("mat-001")),
              QStringLiteral("http://h/material_v2/material/detail/mat-001"));
    EXPECT_EQ(MaterialService::withId(QStringLiteral("http://h/d"), QStringLiteral("../../x?y#z")),
              QStringLiteral("http://h/d/..%2F..%2Fx%3Fy%23z"));
}

}  // namespace
