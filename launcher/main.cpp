// morvbLauncher: starts the host application of the bundle it sits in on the
// bundle's Java runtime and ends with the host's exit status.
#include "launcher/Launcher.h"
#include "platform/launcher/LinuxLaunchPlatform.h"

int main(int argc, char* argv[]) {
  morvb::LinuxLaunchPlatform platform(morvb::OwnExecutablePath());
  return morvb::main(argc, argv, platform);
}
