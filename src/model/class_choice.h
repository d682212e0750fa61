#pragma once
// A class as the teacher names it: subject, grading period and class, as the
// Load File and Save As prompts ask for them and the command line takes them.

#include <string>

namespace mkt {

struct ClassChoice {
  std::string subject;
  std::string period;  // "1" to "8"
  std::string className;
};

}  // namespace mkt
