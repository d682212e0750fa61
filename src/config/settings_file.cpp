#include "config/settings_file.h"

#include <array>

#include "fileaccess/files.h"
#include "trap/error_trap.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

constexpr std::array<ConfigFieldLayout, kConfigFields> kFields{{
    {0, 4, true},     // kTag1
    {4, 4, true},     // kTag2
    {8, 1, true},     // kPrinterPort
    {9, 2, true},     // kPrinterType
    {11, 2, true},    // kReserved4
    {13, 1, true},    // kDisplayType
    {14, 8, true},    // kReserved6
    {22, 1, true},    // kReserved7
    {23, 10, false},  // kReserved8
    {33, 10, false},  // kReserved9
}};

constexpr std::size_t kTagBytes = 8;
constexpr char kCannotRead[] = "Cannot read ";
constexpr char kCannotWrite[] = "Cannot write ";

std::string DigitBytes(const std::string& digits) {
  std::string bytes;
  for (char ch : digits) bytes += static_cast<char>(ch - '0');
  return bytes;
}

// A settings file that cannot be read or written is the start folder's
// fault: the box says what failed, the row under it why ("Cannot write
// @XMKT.CFG: permission denied").
void RaiseFileError(ScreenContext& screen, const Settings& settings, const char* step, int code) {
  if (code == kFileOk) return;
  const std::string reason = SystemReasonFor(code);
  AnswerUnderTheBox answer(
      screen.console,
      reason.empty() ? "" : step + BaseNameOf(ConfigFilePath(settings)) + ": " + reason);
  RaiseError(screen, code);
}

// The missing bytes of a file with its tags, from the defaults: the fields
// read the same before and after.
void CompleteShortFile(ScreenContext& screen, const Settings& settings) {
  const std::string path = ConfigFilePath(settings);
  std::string bytes;
  int code = ReadWholeFile(path, bytes);
  if (code != kFileOk) return RaiseFileError(screen, settings, kCannotRead, code);
  if (bytes.size() < ConfigDefaultBytes().size()) {
    code = WriteFileAtomically(path, bytes + ConfigDefaultBytes().substr(bytes.size()));
  }
  RaiseFileError(screen, settings, kCannotWrite, code);
}

}  // namespace

const ConfigFieldLayout* LayoutOf(ConfigField field) {
  const int number = static_cast<int>(field);
  if (number < 0 || number >= kConfigFields) return nullptr;
  return &kFields[static_cast<std::size_t>(number)];
}

const std::string& ConfigDefaultBytes() {
  static const std::string bytes = DigitBytes("00010130101060700770700") + "01234567890000000000" +
                                   DigitBytes("000000000000000000006040");
  return bytes;
}

std::string ConfigFilePath(const Settings& settings) {
  // An existing file whose name differs only in letter case is the one used.
  const std::string& folder = settings.startFolder;
  std::string name = FindIgnoringCase(folder, kConfigFileName);
  return JoinPath(folder, name.empty() ? std::string(kConfigFileName) : name);
}

std::string ReadConfigField(ScreenContext& screen, const Settings& settings, ConfigField field) {
  const ConfigFieldLayout* layout = LayoutOf(field);
  if (layout == nullptr) return {};
  const auto offset = static_cast<std::size_t>(layout->offset);
  const auto length = static_cast<std::size_t>(layout->length);
  std::string bytes;
  int code = ReadBytesAt(ConfigFilePath(settings), layout->offset, length, bytes);
  // A missing file reads as an empty one; the start-up check then writes it.
  if (code != kFileOk && code != failure::kFileNotFound) {
    RaiseFileError(screen, settings, kCannotRead, code);
  }
  if (code != kFileOk) bytes.clear();
  bytes += ConfigDefaultBytes().substr(offset + bytes.size(), length - bytes.size());

  std::string value;
  for (char byte : bytes) {
    value += layout->digits ? static_cast<char>(static_cast<unsigned char>(byte) + 48) : byte;
  }
  return value;
}

std::int16_t WriteConfigField(ScreenContext& screen, const Settings& settings, ConfigField field,
                              const std::string& value) {
  const ConfigFieldLayout* layout = LayoutOf(field);
  if (layout == nullptr || value.size() != static_cast<std::size_t>(layout->length)) return 1;
  const std::string path = ConfigFilePath(settings);
  std::string bytes;
  int code = ReadWholeFile(path, bytes);
  if (code != kFileOk && code != failure::kFileNotFound) {
    RaiseFileError(screen, settings, kCannotRead, code);
    return 0;  // the trap let the action go on: nothing was written
  }
  const auto offset = static_cast<std::size_t>(layout->offset);
  const std::string before = code == kFileOk ? bytes : std::string();
  // Zeros in the gap would read as port 0 and printer type 00 at the next start.
  if (bytes.size() < ConfigDefaultBytes().size())
    bytes += ConfigDefaultBytes().substr(bytes.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    bytes[offset + i] = layout->digits ? static_cast<char>(value[i] - '0') : value[i];
  }
  // Start-up writes the printer type back every time: a file that already
  // holds the value is left alone, which spares a flush to the disk.
  if (code == kFileOk && bytes == before) return 0;
  RaiseFileError(screen, settings, kCannotWrite, WriteFileAtomically(path, bytes));
  return 0;
}

void WriteConfigDefaults(ScreenContext& screen, const Settings& settings) {
  RaiseFileError(screen, settings, kCannotWrite,
                 WriteFileAtomically(ConfigFilePath(settings), ConfigDefaultBytes()));
}

void CheckConfigFile(ScreenContext& screen, const Settings& settings) {
  const std::int64_t size = FileSizeOf(ConfigFilePath(settings));
  // A file that does not hold both tags cannot carry them.
  if (size < static_cast<std::int64_t>(kTagBytes)) {
    WriteConfigDefaults(screen, settings);
    return;
  }
  if (ReadConfigField(screen, settings, ConfigField::kTag1) != "0001")
    WriteConfigDefaults(screen, settings);
  if (ReadConfigField(screen, settings, ConfigField::kTag2) != "0130")
    WriteConfigDefaults(screen, settings);
  if (size < kConfigFileSize) CompleteShortFile(screen, settings);
}

void ReadDisplayType(ScreenContext& screen, Settings& settings) {
  std::string stored = ReadConfigField(screen, settings, ConfigField::kDisplayType);
  if (!screen.console.HasColors()) {
    settings.displayType = kMonochrome;
    if (stored == "1") WriteConfigField(screen, settings, ConfigField::kDisplayType, "0");
    return;
  }
  settings.displayType = stored == "0" ? kMonochrome : kColor;
}

}  // namespace mkt
