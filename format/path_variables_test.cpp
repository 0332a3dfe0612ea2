#include "format/path_variables.h"

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

// Each kind names its variable, in the order in which the installer tests
// them, and the names end with the last kind.
TEST(PathVariableNamesTest, EachKindNamesItsVariableInTheInstallersOrder) {
  const char* const names[kPathVariableCount] = {"$PROGRAMFILES", "$DESKTOP", "$INSTDIR", "$VISDIR",
                                                 "$DSPDIR",       "$WINDIR",  "$SYSDIR"};
  for (int kind = 0; kind < kPathVariableCount; ++kind) {
    EXPECT_STREQ(PathVariableName(kind), names[kind]) << kind;
  }
  EXPECT_STREQ(PathVariableName(kVisDirVariable), "$VISDIR");
  EXPECT_STREQ(PathVariableName(kSystemDirVariable), "$SYSDIR");
  const std::string last = PathVariableName(kPathVariableCount - 1);
  EXPECT_EQ(PathVariableName(kPathVariableCount - 1) + last.size() + 1,
            kPathVariableNames + sizeof(kPathVariableNames));
}

}  // namespace
}  // namespace quib
