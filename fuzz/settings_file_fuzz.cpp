// Feeds arbitrary bytes to the settings file reader: the bytes become
// "@XMKT.CFG" in a private start folder, then every field is read, the
// start-up check runs and the display type is chosen. The check may rewrite
// the file; each field read afterwards must be its full length.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program.h"
#include "config/settings_file.h"
#include "platform/headless_console.h"

namespace {

const std::string& StartFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/marktally-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

void CheckFields(mkt::Program& program) {
  for (int field = 0; field < mkt::kConfigFields; ++field) {
    const auto name = static_cast<mkt::ConfigField>(field);
    const std::string value = mkt::ReadConfigField(program.screen, program.settings, name);
    if (value.size() != static_cast<std::size_t>(mkt::LayoutOf(name)->length)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = StartFolder() + "/" + mkt::kConfigFileName;
  for (bool colors : {true, false}) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    mkt::HeadlessConsole console;
    console.SetHasColors(colors);
    mkt::Program program(console);
    program.settings.startFolder = StartFolder();
    try {
      CheckFields(program);
      mkt::CheckConfigFile(program.screen, program.settings);
      mkt::ReadDisplayType(program.screen, program.settings);
      CheckFields(program);
    } catch (const mkt::ScriptExhausted&) {
      // A problem box waited for a key: the headless script has none.
    }
    if (program.settings.displayType != mkt::kMonochrome &&
        program.settings.displayType != mkt::kColor) {
      std::abort();
    }
    if (!colors && program.settings.displayType != mkt::kMonochrome) std::abort();
  }
  return 0;
}
