/*
 * Writes through the debug and network logs into a scratch directory and compares the resulting
 * files line by line. Network lines go to their own file and also to the debug log when that is
 * open, while debug lines stay in the debug log. Level messages appear only if they share a bit
 * with the global debug level. The streams and the level are global state, so the fixture resets
 * the level and closes both logs around each test.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/scratch_dir.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { SetDebugLevel(0); }
    // The network log closes first because its closing line is also written to the debug log. Most
    // tests have closed the logs already, so a repeated close must do no harm.
    void TearDown() override {
        CloseNetLog();
        CloseDebugLog();
        SetDebugLevel(0);
    }
    // Text mode writes "\r\n" on Windows; compare line contents only.
    std::string ReadText(const std::string& file) {
        std::string s = dir.Read(file), out;
        for (char c : s)
            if (c != '\r') out += c;
        return out;
    }
    ScratchDir dir;
};

TEST_F(LogTest, LevelPrefixAndMasking) {
    std::string file = dir.File("debug.log");
    ASSERT_NE(OpenDebugLog(file.c_str()), nullptr);
    LogLevelMessage(0x1000, "hidden %d\n", 1);  // DebugLevel still 0
    SetDebugLevel(0x1000);
    EXPECT_EQ(GetDebugLevel(), 0x1000u);
    LogLevelMessage(0x1000, "game %s\n", "flow");
    LogLevelMessage(0x8, "sent\n");              // bit not enabled
    // 0x8 | 0x1000 is 0x1008. It shares 0x1000 with the debug level and so passes, and the prefix
    // shows the message's whole mask, 1008, not just the shared bit.
    LogLevelMessage(0x8 | 0x1000, "either\n");   // any one bit suffices
    SetDebugLevel(0xABC0);
    LogLevelMessage(0xABC0, "hex\n");
    // Carries no level, so it is written whatever the mask and gets no prefix.
    LogMessage("always %u\n", 7u);
    CloseDebugLog();
    EXPECT_EQ(ReadText(file),
              "Level 1000 Message:  game flow\n"
              "Level 1008 Message:  either\n"
              "Level abc0 Message:  hex\n"
              "always 7\n");
}

TEST_F(LogTest, DebugLogIsFlushedAfterEveryLine) {
    std::string file = dir.File("debug.log");
    ASSERT_NE(OpenDebugLog(file.c_str()), nullptr);
    LogMessage("first\n");
    // Reads the file through a second stream while the log is still open, so text held in a buffer
    // would be missing here.
    EXPECT_EQ(ReadText(file), "first\n");  // still open
    SetDebugLevel(1);
    LogLevelMessage(1, "second\n");
    EXPECT_EQ(ReadText(file), "first\nLevel 1 Message:  second\n");
}

TEST_F(LogTest, OutsideTextIsNotAFormat) {
    std::string file = dir.File("debug.log");
    ASSERT_NE(OpenDebugLog(file.c_str()), nullptr);
    const char* outside = "%s%n%x";
    // Passed as an argument, the text is copied as it stands. Used as the format, it would make
    // printf fetch arguments that are not there, and %n would write to memory.
    LogMessage("%s\n", outside);
    CloseDebugLog();
    EXPECT_EQ(ReadText(file), "%s%n%x\n");
}

TEST_F(LogTest, NetworkLinesGoToBothFilesInOrder) {
    std::string debug = dir.File("zintrix.log"), net = dir.File("NetZX.log");
    // The debug log is opened first so that it also receives the network log's opening lines.
    ASSERT_NE(OpenDebugLog(debug.c_str()), nullptr);
    ASSERT_NE(OpenNetLog(net.c_str()), nullptr);
    LogMessage("debug one\n");
    NetLogMessage("net %d\n", 1);
    LogMessage("debug two\n");
    NetLogMessage("\tnet %d\n", 2);
    // Closing order of program end: network log first, so its last line
    // reaches the debug log too.
    CloseNetLog();
    CloseDebugLog();
    EXPECT_EQ(ReadText(net),
              "Opening Network Log File\n\nnet 1\n\tnet 2\nClosing Network Log File\n");
    EXPECT_EQ(ReadText(debug),
              "Opening Network Log File\n\ndebug one\nnet 1\ndebug two\n\tnet 2\n"
              "Closing Network Log File\n");
}

TEST_F(LogTest, RestartRewritesDebugLogAndAppendsNetworkLog) {
    std::string debug = dir.File("zintrix.log"), net = dir.File("NetZX.log");
    for (int run = 1; run <= 2; ++run) {
        ASSERT_NE(OpenDebugLog(debug.c_str()), nullptr);
        ASSERT_NE(OpenNetLog(net.c_str()), nullptr);
        NetLogMessage("run %d\n", run);
        CloseNetLog();
        CloseDebugLog();
    }
    const std::string one = "Opening Network Log File\n\nrun 1\nClosing Network Log File\n";
    const std::string two = "Opening Network Log File\n\nrun 2\nClosing Network Log File\n";
    // Opening the debug log truncates it, so only run 2 is left, while the network log is opened
    // for appending and holds both runs.
    EXPECT_EQ(ReadText(debug), two);
    EXPECT_EQ(ReadText(net), one + two);
}

TEST_F(LogTest, ReopeningDebugLogStartsItEmpty) {
    std::string debug = dir.File("zintrix.log");
    ASSERT_NE(OpenDebugLog(debug.c_str()), nullptr);
    LogMessage("old\n");
    ASSERT_NE(OpenDebugLog(debug.c_str()), nullptr);  // closes the first stream
    LogMessage("new\n");
    CloseDebugLog();
    EXPECT_EQ(ReadText(debug), "new\n");
}

TEST_F(LogTest, LogsThatFailedToOpenWriteNothing) {
    // Opening a file does not create its folder, so both opens fail.
    std::string missing = dir.File("no_such_folder/zintrix.log");
    EXPECT_EQ(OpenDebugLog(missing.c_str()), nullptr);
    EXPECT_EQ(OpenNetLog(missing.c_str()), nullptr);
    // With all bits enabled the mask cannot be what suppresses the messages; only the missing
    // stream can.
    SetDebugLevel(0xFFFFFFFFu);
    LogMessage("lost %d\n", 1);
    LogLevelMessage(1, "lost\n");
    NetLogMessage("lost\n");
    CloseNetLog();
    CloseDebugLog();
    CloseDebugLog();  // closing twice is harmless
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(LogTest, NetworkLogWithoutDebugLogStillWorks) {
    std::string net = dir.File("NetZX.log");
    ASSERT_NE(OpenNetLog(net.c_str()), nullptr);
    // The copy to the debug log is skipped when none is open, and the network file still gets its
    // line.
    NetLogMessage("alone\n");
    CloseNetLog();
    EXPECT_EQ(ReadText(net), "Opening Network Log File\n\nalone\nClosing Network Log File\n");
}

}  // namespace
