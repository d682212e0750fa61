/*
 * Holds the program's failure numbers to literal values and checks the wording of the problems it
 * raises itself. The first test compares the constants in failure with their numbers; the second
 * takes the entries of problem, each a code with text to put before and after a name, and
 * assembles the message from them.
 */
#include "platform/failure_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace mkt {
namespace {

// The numbers are what the user sees in the box title; a renumbering is a
// change of what the program shows.
TEST(FailureCodes, NamesAndNumbers) {
  struct Case {
    int named;
    int code;
  };
  const Case cases[] = {
      {failure::kPrinterNotConnected, 24}, {failure::kPrinterFailure, 25},
      {failure::kPrinterOutOfPaper, 27},   {failure::kBadFileName, 52},
      {failure::kFileNotFound, 53},        {failure::kDeviceIoError, 57},
      {failure::kFileExists, 58},          {failure::kDiskFull, 61},
      {failure::kReadPastEnd, 62},         {failure::kBadName, 64},
      {failure::kTooManyFiles, 67},        {failure::kDeviceUnavailable, 68},
      {failure::kPermissionDenied, 70},    {failure::kDriveNotReady, 71},
      {failure::kPathFileAccess, 75},      {failure::kPathNotFound, 76},
  };
  for (const Case& c : cases) EXPECT_EQ(c.named, c.code);
}

// Codes don't identify a problem by themselves: 99 serves both a missing subject and nothing to
// print, so only the text tells those two apart.
TEST(FailureCodes, ProblemsTheProgramFindsItself) {
  struct Case {
    OwnProblem problem;
    int code;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {problem::kClassMissing, 97, "ALG1", "ALG1 does not exist"},
      {problem::kInvalidGrade, 98, "", "Invalid Grade Entered"},
      {problem::kSubjectMissing, 99, "math", "math does not exist"},
      {problem::kNothingToPrint, 99, "", "Nothing to print"},
      {problem::kBadName, 64, "..", "Invalid name: .."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.problem.code, c.code) << c.message;
    // The name sits between the two pieces. For "ALG1 does not exist" the first piece is empty,
    // for "Invalid name: .." the second is, and a problem without a name passes an empty one.
    EXPECT_EQ(std::string(c.problem.before) + c.name + std::string(c.problem.after), c.message);
  }
}

}  // namespace
}  // namespace mkt
