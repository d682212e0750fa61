// Feeds arbitrary bytes to the class file reader. The input is the ColumnFile,
// one 0xFF byte, then the ClassFile (no 0xFF: all of it is the ColumnFile and
// the ClassFile is empty). Whatever was read must write out and read back to
// the same files: a load followed by a save never changes what it saved.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/gradebook.h"
#include "storage/class_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\xff');
  const std::string columnBytes = input.substr(0, cut);
  const std::string classBytes = cut == std::string::npos ? "" : input.substr(cut + 1);

  mkt::Gradebook book;
  std::string device = "LPT1:BIN";
  mkt::ReadClassFiles(book, device, columnBytes, classBytes);

  const std::string classText = mkt::ClassFileText(book);
  const std::string columnText = mkt::ColumnFileText(book, device);
  mkt::Gradebook again;
  std::string againDevice = device;
  const mkt::ClassReadResult result =
      mkt::ReadClassFiles(again, againDevice, columnText, classText);
  if (result.readPastEnd || result.layout != mkt::ClassLayout::kCurrent) std::abort();
  if (mkt::ClassFileText(again) != classText) std::abort();
  if (mkt::ColumnFileText(again, againDevice) != columnText) std::abort();
  return 0;
}
