// Writes the benchmarks' full class where the measuring script loads it:
//   marktally_full_class FOLDER/SUBJECT/CLASS.GPn
// The subject folder must exist. The files are made by the program's own
// save, so they are what a teacher's save leaves.

#include <cstdio>
#include <string>

#include "full_class.h"
#include "storage/class_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER/SUBJECT/CLASS.GPn\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int code = mkt::WriteClassFiles(mkt::FullClass(), "LPT1:BIN", path, path.back());
  if (code != 0) std::fprintf(stderr, "%s: not written (code %d)\n", path.c_str(), code);
  return code == 0 ? 0 : 1;
}
