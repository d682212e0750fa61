#include "model/gradebook.h"

namespace mkt {

Gradebook::Gradebook() {
  SetGradeColumnDefaults(*this);
}

void ResetGradeColumn(GradeColumn& column) {
  column.weight = 1;
  column.description.clear();
  column.statisticsOn = 0;
  column.scoreType = kPercentageCorrect;
}

void SetGradeColumnDefaults(Gradebook& book) {
  for (int n = 1; n <= kGradeNumbers; ++n) ResetGradeColumn(book.gradeColumn[n]);
}

}  // namespace mkt
