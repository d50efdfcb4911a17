/*
 * Checks that a file is found when only the case of its extension differs, and that the plain
 * joined path comes back when nothing matches.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/Directory.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::host {
namespace {

TEST(FileWithExtension, FindsTheFileWhateverTheCaseOfItsExtension) {
  const testing::TemporaryDirectory temp = testing::DirectoryForThisTest("tavlo_directory");
  const std::string dir = temp.Path().string() + "/";
  // Having both.set beside both.SET needs a file system that tells case apart.
  for (const char* name : {"UPPER.SET", "Mixed.Set", "both.set", "both.SET", "other.SET"})
    std::ofstream(dir + name) << "x";

  struct Case {
    const char* base;
    const char* found;
  };
  for (const Case& c : {Case{"UPPER", "UPPER.SET"}, Case{"Mixed", "Mixed.Set"},
                        Case{"both", "both.set"},    // the exact name first
                        Case{"upper", "upper.set"},  // the name itself keeps its case
                        Case{"missing", "missing.set"}, Case{"OTHER", "OTHER.set"}}) {
    EXPECT_EQ(FileWithExtension(dir + c.base, ".set"), dir + c.found) << c.base;
  }
}

}  // namespace
}  // namespace tavlo::host
