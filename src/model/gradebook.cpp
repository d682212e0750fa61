#include "model/gradebook.h"

namespace mkt {

Gradebook::Gradebook() {
  SetGradeColumnDefaults(*this);
}

void SetGradeColumnDefaults(Gradebook& book) {
  for (int n = 1; n <= kGradeNumbers; ++n) {
    book.gradeColumn[n].weight = 1;
    book.gradeColumn[n].statisticsOn = 0;
    book.gradeColumn[n].scoreType = kPercentageCorrect;
  }
}

}  // namespace mkt
