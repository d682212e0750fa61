/*
 * Sets a description and a score type on column 7 and checks the heading that GradeHeading builds
 * from them. Spaces around the description are trimmed, an empty one is replaced by the column's
 * number as "g7", code page 437 text becomes UTF-8, and an unknown score type adds nothing.
 */
#include "exchange/grades_csv.h"

#include <gtest/gtest.h>

#include "support/book_edit.h"

namespace mkt {
namespace {

TEST(GradesCsvTest, HeadingsNameTheColumnAndItsScoreType) {
  const struct {
    std::string description;
    std::int16_t scoreType;
    std::string heading;
  } cases[] = {
      {"Quiz 1", kPointsCorrect, "Quiz 1 (Points)"},
      {"", kPercentageCorrect, "g7 (Percent)"},
      {" Essay  ", kLetterGrade, "Essay (Letter)"},
      {"\x9A"
       "bung",
       kPercentageCorrect, "Übung (Percent)"},
      {"Odd", 99, "Odd"},  // a score type a class file can bring in
  };
  for (const auto& c : cases) {
    Gradebook book;
    EditColumn(book, 7, [&](GradeColumn& column) { column.description = c.description; });
    EditColumn(book, 7, [&](GradeColumn& column) { column.scoreType = c.scoreType; });
    EXPECT_EQ(GradeHeading(book, 7), c.heading);
  }
}

}  // namespace
}  // namespace mkt
