// tunewell-info: shows where Tunewell looks for its files and settings on this machine.
#include <cstdio>

#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/system/system.h"

int main() {
  using liba::utf16_to_utf8;
  std::printf("Path macros:\n");
  std::size_t count = 0;
  // path_macros sets count to the number of entries in the table it returns; each row prints a
  // macro's name and its value expanded to a native path.
  const os::PathMacro* macros = os::path_macros(count);
  for (std::size_t i = 0; i < count; ++i)
    std::printf("  %-16s %s\n", utf16_to_utf8(macros[i].name).c_str(), os::native_path(macros[i].value).c_str());

  std::printf("\nSettings file:      %s\n", os::registry_file_path(os::program_registry_key).c_str());
  std::uint32_t log = 0, flicker = 0;
  // Both values start at 0 and the results of these calls are not checked, so each line prints
  // whatever the calls leave in log and flicker.
  os::read_registry_dword(os::program_registry_key, u"Log", log);
  os::read_registry_dword(os::program_registry_key, u"Flicker", flicker);
  std::printf("  Log=%u (diagnostic log %s)\n", log, log ? "on" : "off");
  std::printf("  Flicker=%u (%s painting)\n", flicker, flicker ? "direct" : "double-buffered");
  // The log file's name is the %app_full_name% macro plus ".txt", expanded the same way as the
  // macros above.
  std::printf("Log file:           %s\n", os::native_path(u"%app_full_name%.txt").c_str());
  std::string runtime = platform::sys::runtime_dir();
  // An empty result from runtime_dir prints a placeholder instead of a folder.
  std::printf("Single-instance:    %s\n", runtime.empty() ? "(no private runtime folder)" : runtime.c_str());
  return 0;
}
