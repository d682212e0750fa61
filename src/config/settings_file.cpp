#include "config/settings_file.h"

#include <array>

#include "platform/files.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

constexpr std::array<ConfigField, kConfigFields> kFields{{
    {0, 4, true},     // tag 1, "0001"
    {4, 4, true},     // tag 2, "0130"
    {8, 1, true},     // printer port
    {9, 2, true},     // printer type
    {11, 2, true},    // reserved
    {13, 1, true},    // display type
    {14, 8, true},    // reserved
    {22, 1, true},    // reserved
    {23, 10, false},  // reserved
    {33, 10, false},  // reserved
}};

std::string DigitBytes(const std::string& digits) {
  std::string bytes;
  for (char ch : digits) bytes += static_cast<char>(ch - '0');
  return bytes;
}

}  // namespace

const ConfigField* ConfigFieldAt(int field) {
  if (field < 0 || field >= kConfigFields) return nullptr;
  return &kFields[static_cast<std::size_t>(field)];
}

const std::string& ConfigDefaultBytes() {
  static const std::string bytes = DigitBytes("00010130101060700770700") + "01234567890000000000" +
                                   DigitBytes("000000000000000000006040");
  return bytes;
}

std::string ConfigFilePath(const Program& program) {
  // An existing file whose name differs only in letter case is the one used.
  const std::string& folder = program.settings.startFolder;
  std::string name = FindIgnoringCase(folder, kConfigFileName);
  return JoinPath(folder, name.empty() ? std::string(kConfigFileName) : name);
}

std::string ReadConfigField(Program& program, int field) {
  const ConfigField* layout = ConfigFieldAt(field);
  if (layout == nullptr) return {};
  const auto offset = static_cast<std::size_t>(layout->offset);
  const auto length = static_cast<std::size_t>(layout->length);
  std::string bytes;
  int code = ReadBytesAt(ConfigFilePath(program), layout->offset, length, bytes);
  // A missing file reads as an empty one; the start-up check then writes it.
  if (code != kFileOk && code != failure::kFileNotFound) RaiseError(program, code);
  if (code != kFileOk) bytes.clear();
  bytes += ConfigDefaultBytes().substr(offset + bytes.size(), length - bytes.size());

  std::string value;
  for (char byte : bytes) {
    value += layout->digits ? static_cast<char>(static_cast<unsigned char>(byte) + 48) : byte;
  }
  return value;
}

std::int16_t WriteConfigField(Program& program, int field, const std::string& value) {
  const ConfigField* layout = ConfigFieldAt(field);
  if (layout == nullptr || value.size() != static_cast<std::size_t>(layout->length)) return 1;
  const std::string path = ConfigFilePath(program);
  std::string bytes;
  int code = ReadWholeFile(path, bytes);
  if (code != kFileOk && code != failure::kFileNotFound) {
    RaiseError(program, code);
    return 0;  // the trap let the action go on: nothing was written
  }
  const auto offset = static_cast<std::size_t>(layout->offset);
  const std::string before = code == kFileOk ? bytes : std::string();
  if (bytes.size() < offset + value.size()) bytes.resize(offset + value.size(), '\0');
  for (std::size_t i = 0; i < value.size(); ++i) {
    bytes[offset + i] = layout->digits ? static_cast<char>(value[i] - '0') : value[i];
  }
  // Start-up writes the printer type back every time: a file that already
  // holds the value is left alone, which spares a flush to the disk.
  if (code == kFileOk && bytes == before) return 0;
  RaiseError(program, WriteFileAtomically(path, bytes));
  return 0;
}

void WriteConfigDefaults(Program& program) {
  RaiseError(program, WriteFileAtomically(ConfigFilePath(program), ConfigDefaultBytes()));
}

void CheckConfigFile(Program& program) {
  if (FileSizeOf(ConfigFilePath(program)) == 0) {
    WriteConfigDefaults(program);
    return;
  }
  if (ReadConfigField(program, 0) != "0001") WriteConfigDefaults(program);
  if (ReadConfigField(program, 1) != "0130") WriteConfigDefaults(program);
}

void ReadDisplayType(Program& program) {
  std::string stored = ReadConfigField(program, 5);
  if (!program.console.HasColors()) {
    program.settings.displayType = kMonochrome;
    if (stored == "1") WriteConfigField(program, 5, "0");
    return;
  }
  program.settings.displayType = stored == "0" ? kMonochrome : kColor;
}

}  // namespace mkt
