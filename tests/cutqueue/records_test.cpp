/*
 * Pins the values that the queue and the page rely on in the task records: status numbers and
 * their names, the defaults of a fresh record, the status tests on Json maps, and the order of the
 * offset command. The records are built directly, without queue or machine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/provider/cut_task_tree_entity.h"

using Json = nlohmann::ordered_json;

// The lookup is exact and case-sensitive, so "Ready" gives -1 just like an unknown text.
TEST(CutTaskRecords, StatusLookupGivesTheOwnNumbersAndMinusOneForAnyOtherText) {
    const std::vector<std::pair<const char*, qint64>> rows = {
        {"ready", 0}, {"processing", 1}, {"finish", 2}, {"pause", 3}, {"restart", 4},
        {"delete", 5}, {"allDelete", 6}, {"unknown", -1}, {"", -1}, {"Ready", -1}};
    for (const auto& [text, number] : rows) EXPECT_EQ(CutTaskStatus::getNumber(QString::fromLatin1(text)), number) << text;
    EXPECT_EQ(CutTaskStatus::unknown.number, -1);
    EXPECT_EQ(CutTaskStatus::allDelete.toJson().dump(), R"({"name":"allDelete","value":"allDelete"})");
    // The trailing underscore exists only in the C++ name, since delete is a keyword; the text
    // form is plain "delete".
    EXPECT_EQ(CutTaskStatus::delete_.toString(), QStringLiteral("CutTaskStatus.delete"));
}

TEST(CutTaskRecords, FreshRecordsOfBothKindsStartReadyWithoutOffset) {
    CutTaskListSvgModel plain({.deviceId = QStringLiteral("d"), .taskId = QStringLiteral("t")});
    CutTaskSeekMarkSvgModel mark(CutTaskListArgs{}, QStringLiteral("t2"));
    // The casts give both pointers the same base type, which the braced list needs, and so one
    // loop checks both kinds.
    for (const CutTaskTreeEntity* r : {static_cast<const CutTaskTreeEntity*>(&plain), static_cast<const CutTaskTreeEntity*>(&mark)}) {
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(r->progress, QStringLiteral("0.0"));
        EXPECT_EQ(r->taskCount, QStringLiteral("0"));
        EXPECT_FALSE(r->originOffset);
        EXPECT_FALSE(r->mirror);
        EXPECT_FALSE(r->modeName);
    }
    EXPECT_FALSE(mark.isSeekMarkRunning);
    EXPECT_FALSE(mark.tasks);
    EXPECT_EQ(mark.taskId, QStringLiteral("t2"));
}

// Running covers 1 and 4, deleting covers 5 and 6. A null or missing status matches no test, so an
// incomplete map is not taken as ready even though ready is 0.
TEST(CutTaskRecords, StatusTestsReadTheNumberAndNothingElse) {
    struct Row {
        Json map;
        bool ready, finish, pause, running, deleting;
    };
    const std::vector<Row> rows = {
        {Json{{"status", 0}}, true, false, false, false, false},
        {Json{{"status", 1}}, false, false, false, true, false},
        {Json{{"status", 2}}, false, true, false, false, false},
        {Json{{"status", 3}}, false, false, true, false, false},
        {Json{{"status", 4}}, false, false, false, true, false},
        {Json{{"status", 5}}, false, false, false, false, true},
        {Json{{"status", 6}}, false, false, false, false, true},
        {Json{{"status", -1}}, false, false, false, false, false},
        {Json{{"status", nullptr}}, false, false, false, false, false},
        {Json::object(), false, false, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.map.dump());
        EXPECT_EQ(TaskStatusUtil::taskIsReady(r.map), r.ready);
        EXPECT_EQ(TaskStatusUtil::taskIsFinish(r.map), r.finish);
        EXPECT_EQ(TaskStatusUtil::taskIsPause(r.map), r.pause);
        EXPECT_EQ(TaskStatusUtil::taskIsProcessingOrRestart(r.map), r.running);
        EXPECT_EQ(TaskStatusUtil::taskIsDeleteOrAllDelete(r.map), r.deleting);
    }
}

TEST(CutTaskRecords, OffsetCommandListsTheFiveNumbersInOrder) {
    // The order x, y, a, xr, yr is the format of origin_offset; swapping two numbers would shift
    // or scale the cut without an error.
    const auto cmd = CutOriginOffset{-12, -13, 0, 1, 1}.toCommand();
    EXPECT_EQ(Json(std::vector<double>(cmd.begin(), cmd.end())).dump(), "[-12.0,-13.0,0.0,1.0,1.0]");
}
