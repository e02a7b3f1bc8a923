// Decoding rules of the account records.
#include <gtest/gtest.h>

#include "foundation/manager/user_info.h"

using Json = nlohmann::ordered_json;

// Checks how JSON answers become account records and how records are written back, without any
// server. The json_read functions differ in strictness: alwaysText turns whatever it finds into
// text, while text, integer and boolean throw on a value of another type, and text gives no value
// for null. The record tests then check what a missing or badly typed member does to a whole
// answer, and which keys toJson writes and in which order.
TEST(UserRecordsTest, DecodingRules) {
    const Json j = Json::parse(R"({"n":200,"s":"200","f":2.5,"b":true,"z":null})");
    EXPECT_EQ(json_read::alwaysText(j, "n"), QStringLiteral("200"));
    EXPECT_EQ(json_read::alwaysText(j, "s"), QStringLiteral("200"));
    EXPECT_EQ(json_read::alwaysText(j, "f"), QStringLiteral("2.5"));
    // Null and a missing key both give the four-letter text null, so a caller cannot detect them
    // by testing for an empty string.
    EXPECT_EQ(json_read::alwaysText(j, "z"), QStringLiteral("null"));
    EXPECT_EQ(json_read::alwaysText(j, "missing"), QStringLiteral("null"));
    EXPECT_EQ(json_read::text(j, "s"), QStringLiteral("200"));
    EXPECT_FALSE(json_read::text(j, "z"));
    EXPECT_THROW(json_read::text(j, "n"), std::runtime_error);
    EXPECT_EQ(json_read::integer(j, "n"), 200);
    // A fraction is refused and not cut down to 2, and the text 200 is not converted to a number
    // either.
    EXPECT_THROW(json_read::integer(j, "f"), std::runtime_error);
    EXPECT_THROW(json_read::integer(j, "s"), std::runtime_error);
    EXPECT_EQ(json_read::boolean(j, "b"), true);
    EXPECT_THROW(json_read::boolean(j, "n"), std::runtime_error);
}

TEST(UserRecordsTest, AnswerShapes) {
    auto login = LoginResponseData::fromJson(Json::parse(R"({"code":200,"msg":"ok","data":false})"));
    EXPECT_EQ(login.code, QStringLiteral("200"));
    EXPECT_FALSE(login.data);  // a JSON boolean in "data" is no sign-in
    login = LoginResponseData::fromJson(Json::parse(
        R"({"code":"200","data":{"tokenName":"n","tokenValue":"v","tag":"1","isLogin":true,"tokenTimeout":5,"loginId":"x","loginType":"y"}})"));
    ASSERT_TRUE(login.data);
    EXPECT_EQ(login.data->tag, QStringLiteral("1"));
    // One member of the wrong type makes the whole answer throw, even though its code is 200.
    EXPECT_THROW(LoginResponseData::fromJson(Json::parse(R"({"code":"200","data":{"isLogin":"yes"}})")), std::runtime_error);

    // The numeric code 1 is turned into text, and the second entry stays in the list although it
    // has no name.
    auto list = CountryResponseData::fromJson(Json::parse(R"({"code":"200","data":[{"code":1,"name":"A"},{"code":"B"}]})"));
    ASSERT_TRUE(list.list);
    EXPECT_EQ(list.list->size(), 2);
    EXPECT_EQ(list.list->at(0).code, QStringLiteral("1"));
    EXPECT_FALSE(list.country);
    auto one = CountryResponseData::fromJson(Json::parse(R"({"code":"200","data":{"code":"US","name":"United States"}})"));
    EXPECT_TRUE(one.country);
    EXPECT_FALSE(one.list);
    // The shape of data decides the result: an array fills the list, an object the country,
    // another type such as text gives an empty list, and a missing data leaves both unset.
    auto other = CountryResponseData::fromJson(Json::parse(R"({"code":"200","data":"x"})"));
    ASSERT_TRUE(other.list);
    EXPECT_TRUE(other.list->isEmpty());
    auto none = CountryResponseData::fromJson(Json::parse(R"({"code":"500","message":"m"})"));
    EXPECT_FALSE(none.list);
    EXPECT_FALSE(none.country);
    EXPECT_EQ(CountryInfo::fromJson(Json::parse(R"({"code":"US","name":"United States"})")).toJson().dump(),
              R"({"code":"US","cnName":null,"name":"United States"})");
}

TEST(UserRecordsTest, ProfileJsonLeavesOutCredentials) {
    auto u = UserInfo::fromJson(Json::parse(
        R"({"id":7,"password":"p","passwordSalt":"s","countryName":"C","isTransfer":1,"unit":"mm","isFirstLogin":1})"));
    EXPECT_EQ(u.id, QStringLiteral("7"));
    // The input has no userId, so the field holds the text null and is not empty.
    EXPECT_EQ(u.userId, QStringLiteral("null"));
    EXPECT_EQ(u.password, QStringLiteral("p"));
    const Json j = u.toJson();
    for (const char* k : {"password", "passwordSalt", "countryName", "isTransfer"}) EXPECT_FALSE(j.contains(k)) << k;
    EXPECT_EQ(j.size(), 51u);  // 55 fields less the four left out
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ((--j.end()).key(), "language");
    EXPECT_EQ(j["isFirstLogin"], 1);
    // On a const object the index operator cannot add a key, so nickName must really have been
    // written, with null as its value.
    EXPECT_TRUE(j["nickName"].is_null());
}

TEST(UserRecordsTest, SelectValueKeyOrder) {
    SelectValue v;
    v.value = QStringLiteral("A4");
    v.locale = QStringLiteral("4");
    // This field is set but must not appear in the output, whereas the fields left unset do
    // appear, as null.
    v.connKey = QStringLiteral("hidden");
    EXPECT_EQ(v.toJson().dump(),
              R"({"deviceId":null,"value":"A4","fileType":null,"versionType":null,"fileVersion":null,"productSn":null,"label":null,"locale":"4"})");
}
