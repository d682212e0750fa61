// The command line takes a subject as Load File does: a subject that is a
// symbolic link (to a folder anywhere) or a file is refused with Load File's
// words, and nothing is written through it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/class_exchange.h"
#include "fileaccess/folder.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

namespace fs = std::filesystem;

TEST(SubjectOnTheCommandLine, ALinkOrAFileIsRefusedAsLoadRefusesIt) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    testing::TempFolder start;
    testing::TempFolder elsewhere;
    ASSERT_EQ(HoldStartFolder(start.Path()), 0);
    if (link) {
      fs::create_directory_symlink(elsewhere.Path(), start / "MATH");
    } else {
      std::ofstream(start / "MATH") << "x";
    }
    std::vector<std::string> problems;
    EXPECT_FALSE(ImportRosterCsv(start.Path(), {"MATH", "1", "ALG1"},
                                 "Last name,First name\nSmith,Bob\n", "r.csv", problems));
    EXPECT_EQ(problems, std::vector<std::string>{"MATH: not a folder"});
    std::string csv;
    std::string problem;
    EXPECT_FALSE(ExportClassCsv(start.Path(), {"math", "1", "ALG1"}, csv, problem));
    EXPECT_EQ(problem, "math: not a folder");
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  }
}

}  // namespace
}  // namespace mkt
