#pragma once
// The settings file "@XMKT.CFG" in the start folder: 67 bytes of fixed fields.
// Digit fields keep each digit as its value (0 to 9), text fields keep their
// characters. Nothing is cached: every operation goes to the file.

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "ui/screen_context.h"

namespace mkt {

inline constexpr char kConfigFileName[] = "@XMKT.CFG";
inline constexpr int kConfigFileSize = 67;
inline constexpr int kConfigFields = 10;  // fields 0 to 9

// The fields by what they hold; the numbers are their places in the file.
enum class ConfigField : int {
  kTag1 = 0,         // must read "0001"
  kTag2 = 1,         // must read "0130"
  kPrinterPort = 2,  // the port menu entry, "1" to "7"
  kPrinterType = 3,  // "0" and the printer menu entry, "01" to "08"
  kReserved4 = 4,
  kDisplayType = 5,  // "0" monochrome, "1" colour
  kReserved6 = 6,
  kReserved7 = 7,
  kReserved8 = 8,  // text
  kReserved9 = 9,  // text
};

struct ConfigFieldLayout {
  int offset;
  int length;
  bool digits;  // a digit field; otherwise a text field
};
// Where the field lies in the file; a number outside 0 to 9 gives nullptr.
const ConfigFieldLayout* LayoutOf(ConfigField field);

// The 67 bytes of a file written with the defaults.
const std::string& ConfigDefaultBytes();

// The settings file's path in the start folder (an existing file whose name
// differs only in letter case counts as the file).
std::string ConfigFilePath(const Settings& settings);

// The field's value, exactly its length. Bytes past the end of a short or
// missing file read as the defaults' bytes. A failure to read goes to the
// error trap; when the trap lets the action go on, the value is read as if
// the file held nothing.
std::string ReadConfigField(ScreenContext& screen, const Settings& settings, ConfigField field);

// 0 when written; 1, with the file left alone, for a field number outside
// 0 to 9 or a value of the wrong length. The file is replaced whole and
// atomically, so a failed write (reported through the error trap) leaves the
// old file as it was. A file too short for all its fields gets the defaults'
// bytes where its own are missing, so the fields after its end keep the
// values they read as.
std::int16_t WriteConfigField(ScreenContext& screen, const Settings& settings, ConfigField field,
                              const std::string& value);

// Replaces the file with the 67 default bytes.
void WriteConfigDefaults(ScreenContext& screen, const Settings& settings);

// The start-up check: a missing or empty file gets the defaults, and so does
// one too short to hold both tags or whose tags are not "0001" and "0130". A
// file with its tags but shorter than 67 bytes is completed with the
// defaults' bytes.
void CheckConfigFile(ScreenContext& screen, const Settings& settings);

// The display type from field 5. A display without colours is the monochrome
// adapter: monochrome, and a stored "1" becomes "0". Otherwise "0" is
// monochrome and every other value colour. Sets settings.displayType.
void ReadDisplayType(ScreenContext& screen, Settings& settings);

}  // namespace mkt
