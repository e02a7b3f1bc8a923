// The cloud space's records: typed and strict reading, the success rule and the writers.
#include <gtest/gtest.h>

#include "pages/space/model/space_models.h"

namespace {

using SpaceJson::Json;

Json parsedRecord(const char* text) { return Json::parse(text); }

// One server reply with the verdict expected from each of the two rules: the general one and the
// looser one for addresses.
struct EnvelopeCase {
    const char* name;
    const char* reply;
    bool success;
    bool addressSuccess;
};

class SpaceEnvelopeCase : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(SpaceEnvelopeCase, SuccessNeedsCode200AndTrueExceptForAddresses) {
    const Json reply = parsedRecord(GetParam().reply);
    EXPECT_EQ(SpaceJson::isSuccess(reply), GetParam().success);
    EXPECT_EQ(SpaceJson::isAddressSuccess(reply), GetParam().addressSuccess);
}

// The code may be the text \"200\" or the integer 200, but not the float 200.0. The general rule
// also wants a boolean true, so an absent mark, false or the text \"true\" fails it, while the
// address rule looks at the code alone and accepts all three. A reply that is not an object fails
// both.
INSTANTIATE_TEST_SUITE_P(Records, SpaceEnvelopeCase,
                         ::testing::Values(EnvelopeCase{"TextCodeAndTrue", R"({"code":"200","success":true})", true, true},
                                           EnvelopeCase{"NumberCodeAndTrue", R"({"code":200,"success":true})", true, true},
                                           EnvelopeCase{"SuccessAbsent", R"({"code":200})", false, true},
                                           EnvelopeCase{"SuccessFalse", R"({"code":"200","success":false})", false, true},
                                           EnvelopeCase{"SuccessAsText", R"({"code":"200","success":"true"})", false, true},
                                           EnvelopeCase{"Code500", R"({"code":"500","success":true})", false, false},
                                           EnvelopeCase{"CodeFloat", R"({"code":200.0,"success":true})", false, false},
                                           EnvelopeCase{"NotAnObject", R"([200])", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only an integer 0 in isRoot marks an ordinary folder. Of the six elements the root, the one
// without a mark, the one with the text \"0\" and the bare 7 drop out, which leaves a and b in
// their order. A mistyped userId costs b that field but not its place, and an object in place of
// the list gives an empty result.
TEST(SpaceRecords, AFolderListKeepsTheOrdinaryFoldersInOrderAndSkipsRootsAndUnmarkedOnes) {
    const Json data = parsedRecord(R"([
        {"id":"root","isRoot":1},
        {"id":"a","spaceName":"A","isRoot":0},
        {"id":"x","spaceName":"no mark"},
        {"id":"y","spaceName":"text mark","isRoot":"0"},
        7,
        {"id":"b","spaceName":"B","isRoot":0,"userId":5}
    ])");
    const QList<UserSpaceFoldersModel> folders = spaceFoldersOf(data);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].id, QStringLiteral("a"));
    EXPECT_EQ(folders[1].id, QStringLiteral("b"));
    EXPECT_FALSE(folders[1].userId.has_value()) << "an integer is not a text";
    EXPECT_TRUE(spaceFoldersOf(parsedRecord(R"({"id":"a","isRoot":0})")).isEmpty());
}

// Reading is lenient for each field: the text \"30\" leaves imgCount unset, the other three stay,
// and the writer puts null for the missing one.
TEST(SpaceRecords, CapacityWithOneValueAsTextKeepsTheOtherThree) {
    const auto c = UserSpaceCapacity::fromJson(
        parsedRecord(R"({"materialQuantity":3,"materialCount":50,"imgQuantity":4,"imgCount":"30"})"));
    EXPECT_EQ(c.materialQuantity, 3);
    EXPECT_EQ(c.materialCount, 50);
    EXPECT_EQ(c.imgQuantity, 4);
    EXPECT_FALSE(c.imgCount.has_value());
    EXPECT_EQ(c.toJson().dump(), R"({"materialQuantity":3,"materialCount":50,"imgQuantity":4,"imgCount":null})");
    // A float is not taken as an integer even when it is whole, and 99999999999 does not fit a
    // 32-bit int. Both fields stay unset, so the record equals a default one.
    EXPECT_EQ(UserSpaceCapacity::fromJson(parsedRecord(R"({"imgCount":3.0,"materialCount":99999999999})")),
              UserSpaceCapacity{});
}

TEST(SpaceRecords, TypedFilesKeepEachFittingValueAndWriteEveryKeyInOrder) {
    // The text \"12\" for fileSize and the number 7 for spaceId have the wrong type and are
    // written back as null; the element \"x\" is skipped. Keys come out in the record's fixed
    // order, not the reply's, where fileSize stood first.
    const auto files = spaceFilesOf(parsedRecord(
        R"([{"fileSize":"12","id":"f1","fileType":1,"fileNameSave":"Sky","spaceId":7,"trashOperateTime":null}, "x"])"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toJson().dump(),
              R"({"id":"f1","createUser":null,"createDept":null,"createTime":null,"updateUser":null,"updateTime":null,)"
              R"("status":null,"isDeleted":null,"userId":null,"spaceId":null,"fileType":1,"ossCode":null,"fileName":null,)"
              R"("fileNameSave":"Sky","filePath":null,"coverPicPath":null,"fileSize":null,"fileStatus":null,)"
              R"("trashOperateTime":null,"fileSuffix":null,"trashRoot":null})");
    // The bin's record does not accept the integer 3 for day, so it is written as null, while
    // isFile and fileType keep their integer 0.
    const auto bin = spaceTrashOf(parsedRecord(R"([{"isFile":0,"id":"d","day":3,"spaceName":"Old","fileType":0}])"));
    ASSERT_EQ(bin.size(), 1);
    EXPECT_EQ(bin[0].toJson().dump(),
              R"({"id":"d","fileType":0,"spaceName":"Old","fileSize":null,"fileConvertSize":null,"filePath":null,)"
              R"("coverPicPath":null,"trashOperateTime":null,"isFile":0,"day":null})");
}

struct StrictCase {
    const char* name;
    const char* list;
    // 0 is different from -1: an empty list is a valid answer with no children.
    int count;  // -1: rejected
};

class SpaceTrashChildCase : public ::testing::TestWithParam<StrictCase> {};

TEST_P(SpaceTrashChildCase, OneWrongValueRejectsTheWholeAnswer) {
    const auto list = spaceTrashChildrenOf(parsedRecord(GetParam().list));
    if (GetParam().count < 0) {
        EXPECT_FALSE(list.has_value());
    } else {
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(list->size(), GetParam().count);
    }
}

// Unlike the lenient lists above, one bad value loses everything: in FileTypeAsInteger the first
// element fits, yet the second one's integer rejects both. Here fileType must be text, whereas the
// file and bin records take an integer. Absent keys and null are accepted.
INSTANTIATE_TEST_SUITE_P(
    Records, SpaceTrashChildCase,
    ::testing::Values(StrictCase{"Fitting", R"([{"id":"a","fileType":"0","fileSize":3},{"id":"b","fileConvertSize":null}])", 2},
                      StrictCase{"EmptyList", R"([])", 0},
                      StrictCase{"FileTypeAsInteger", R"([{"id":"a","fileType":"0"},{"id":"b","fileType":0}])", -1},
                      StrictCase{"SizeAsText", R"([{"id":"a","fileSize":"3"}])", -1},
                      StrictCase{"ElementNotAnObject", R"([{"id":"a"},3])", -1},
                      StrictCase{"NotAList", R"({"id":"a"})", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpaceRecords, TrashChildWritesEveryKeyInOrder) {
    // Three keys come in, in another order, and all nine go out; fileType stays the text \"1\".
    const auto list = spaceTrashChildrenOf(parsedRecord(R"([{"fileSize":9,"id":"c","fileType":"1"}])"));
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0].toJson().dump(),
              R"({"id":"c","fileType":"1","fileNameSave":null,"fileName":null,"filePath":null,"coverPicPath":null,)"
              R"("fileSize":9,"fileConvertSize":null,"fileSuffix":null})");
}

TEST(SpaceRecords, FavouritesAreReadStrictlyWithTheMarkAsItComes) {
    // isCollection is kept as raw JSON, so the text \"yes\" passes a reader that is strict
    // elsewhere. The unknown key extra is ignored.
    const auto ok = spaceCollectOf(parsedRecord(R"([{"id":"m1","name":"Fox","isFree":1,"isCollection":"yes","extra":[1]}])"));
    ASSERT_TRUE(ok && ok->size() == 1);
    EXPECT_EQ((*ok)[0].name, QStringLiteral("Fox"));
    EXPECT_EQ((*ok)[0].isCollection, Json("yes"));
    // The first element fits, but the text \"2\" for designType in the second rejects the whole
    // list.
    EXPECT_FALSE(spaceCollectOf(parsedRecord(R"([{"id":"m1"},{"id":"m2","designType":"2"}])")).has_value());
    EXPECT_FALSE(spaceCollectOf(parsedRecord(R"([{"id":5}])")).has_value());
}

TEST(SpaceRecords, ASectionSendsOneForAiPicturesAndZeroOtherwise) {
    // The value is text, not a number. Sections that hold no designs, even none, still send \"0\".
    EXPECT_EQ(spaceTypeOf(SpaceSelectedType::pngLibrary), QStringLiteral("1"));
    for (SpaceSelectedType t : {SpaceSelectedType::none, SpaceSelectedType::worksLibrary, SpaceSelectedType::collect,
                                SpaceSelectedType::trash})
        EXPECT_EQ(spaceTypeOf(t), QStringLiteral("0"));
}

}  // namespace
