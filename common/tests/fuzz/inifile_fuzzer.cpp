// Feeds arbitrary bytes to both INI readers and to the character-data codec
// that writes their XML.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/Inifile.h"
#include "common/XMLCharData.h"

namespace {

// The readers take a path, so every input goes through one scratch file.
const std::string& ScratchPath() {
  // The file is created once, on first use, by mkstemp; only its name is kept, the descriptor is
  // closed, and an atexit handler unlinks the file when the process ends.
  static const std::string path = [] {
    std::string pattern = "/tmp/inifile-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(ScratchPath().c_str()); });
    return pattern;
  }();
  return path;
}

// Drives the reading side over whatever was parsed: the XML output, each getter with every
// section-map key used as both section and key name, and prefix_iter with prefix "a" until getNext
// answers nonzero.
void Exercise(Inifile& ini) {
  std::ostringstream xml;
  ini.toXml(xml);
  bool flag = false;
  int number = 0;
  for (const auto& entry : ini.getMapSection()) {
    const char* name = entry.first.c_str();
    ini.getValueString(name, name);
    ini.getValueInt(name, name, &number);
    ini.getValueBool(name, name, &flag);
  }
  Inifile::prefix_iter it(ini, "a");
  Section* section = nullptr;
  while (it.getNext(section) == 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  // Modes 0 and 1 call loadFile with its flag false and true, and mode 2 calls load, each time on
  // a fresh Inifile.
  for (int mode = 0; mode < 3; ++mode) {
    Inifile ini;
    if (mode == 2) {
      ini.load(path.c_str());
    } else {
      ini.loadFile(path.c_str(), mode == 1);
    }
    Exercise(ini);
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string decoded;
  // The first input byte serves as the codec state, and the 8-byte buffer makes most outputs
  // longer than the space given.
  DV::XML::fromCharData(decoded, text.c_str(), size > 0 ? data[0] : 0);
  char small[8];
  DV::XML::fromCharData(small, sizeof small, text.c_str(), 0);
  DV::XML::toCharData(small, sizeof small, text.c_str(), size > 0 ? data[0] : 0);
  return 0;
}
