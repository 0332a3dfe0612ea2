#include "stub/install_log.h"

#include <gtest/gtest.h>

#include <string>

#include "stub/exit_codes.h"

namespace quib {
namespace {

// Collects the lines that the log would write.
void Collect(void* context, const char* line, uint32_t length) {
  static_cast<std::string*>(context)->append(line, length);
}

class InstallLogTest : public ::testing::Test {
 protected:
  // g_log outlives each test, so TearDown clears it before lines_ is destroyed and its pointer
  // goes stale.
  void SetUp() override { g_log = {Collect, &lines_}; }
  void TearDown() override { g_log = {nullptr, nullptr}; }
  std::string lines_;
};

TEST_F(InstallLogTest, WritesEachLineWithItsReasonAndTheOutcome) {
  LogLine("Placed: ", "C:\\Apps\\a.txt", 0);
  LogLine("Skipped: ", "C:\\Apps\\b.txt", 32);
  const unsigned codes[] = {kExitInstalled, kExitCancelled, kExitFailed, kExitDamaged,
                            kExitNoMemory};
  for (unsigned code : codes) LogOutcome(code);
  char reason[200] = "";
  size_t len = 0;
  // The system's text depends on the user's language, so the expected line takes it from
  // AppendReason itself.
  AppendReason(reason, sizeof(reason), &len, 32);
  EXPECT_EQ(lines_,
            "Placed: C:\\Apps\\a.txt\r\n"
            "Skipped: C:\\Apps\\b.txt: " +
                std::string(reason) +
                "\r\n"
                "Outcome: installed, exit code 0\r\n"
                "Outcome: cancelled, exit code 1602\r\n"
                "Outcome: failed, a file could not be placed, exit code 1603\r\n"
                "Outcome: the package is damaged, exit code 1620\r\n"
                "Outcome: out of memory, exit code 8\r\n");
  // The system's text first, then the code.
  const std::string r = reason;
  // Also keeps the subtraction below from wrapping: the suffix alone is 19 characters long.
  ASSERT_GT(r.size(), std::string(" (Windows error 32)").size());
  EXPECT_EQ(r.substr(r.size() - 19), " (Windows error 32)") << r;
}

// The commands of a run that ended before them, each as written, empty
// items passed over; none after an install, which started them; once only,
// the list being split.
TEST_F(InstallLogTest, TheOutcomeFollowsEachCommandNotStarted) {
  char commands[] = "|setup.exe /q||\"$INSTDIR\\readme.txt\"";
  g_commands_not_started = commands;
  LogOutcome(kExitInstalled);
  LogOutcome(kExitDamaged);
  LogOutcome(kExitFailed);
  g_commands_not_started = nullptr;
  EXPECT_EQ(lines_,
            "Outcome: installed, exit code 0\r\n"
            "Not started: setup.exe /q\r\n"
            "Not started: \"$INSTDIR\\readme.txt\"\r\n"
            "Outcome: the package is damaged, exit code 1620\r\n"
            "Outcome: failed, a file could not be placed, exit code 1603\r\n");
}

TEST_F(InstallLogTest, AnErrorWithoutTextGivesItsCodeAlone) {
  char reason[64] = "x: ";
  size_t len = 3;
  // Without system text the length is still 3 when the code is added, so no second blank appears;
  // 0xE0001234 is 3758101044 in decimal.
  AppendReason(reason, sizeof(reason), &len, 0xE0001234u);
  EXPECT_STREQ(reason, "x: (Windows error 3758101044)");
}

TEST_F(InstallLogTest, LongLinesAreCutButKeepTheirLineBreak) {
  const std::string path(3000, 'p');
  LogLine("Placed: ", path.c_str(), 112);
  ASSERT_EQ(lines_.size(), kLogLineSize - 1);
  EXPECT_EQ(lines_.substr(lines_.size() - 2), "\r\n");
  EXPECT_EQ(lines_.substr(0, 10), "Placed: pp");
}

TEST_F(InstallLogTest, WithoutALogNothingIsWritten) {
  g_log = {nullptr, nullptr};
  LogLine("Placed: ", "x", 0);
  LogOutcome(kExitInstalled);
  EXPECT_EQ(lines_, "");
}

TEST(AppendNumberTest, WritesDecimalDigitsCutAtTheCapacity) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {8, "8"}, {1602, "1602"}, {4294967295u, "4294967295"}};
  for (const auto& c : cases) {
    char out[16] = "";
    size_t len = 0;
    AppendNumber(out, sizeof(out), &len, c.value);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(len, std::string(c.text).size());
  }
  // Four bytes hold three digits and the zero byte, so 1620 loses its last digit.
  char small[4] = "";
  size_t len = 0;
  AppendNumber(small, sizeof(small), &len, 1620);
  EXPECT_STREQ(small, "162");
}

}  // namespace
}  // namespace quib
