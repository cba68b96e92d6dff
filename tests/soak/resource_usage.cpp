#include "tests/soak/resource_usage.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace soak {

namespace {

std::int64_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("VmRSS:")) continue;
    // Skips the six-character prefix; the stream then skips the spaces and reads the figure in kB,
    // so "VmRSS:   2048 kB" gives 2097152 bytes. A status without that line gives 0.
    std::istringstream fields(line.substr(6));
    std::int64_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

std::int64_t open_descriptors() {
  std::error_code error;
  std::int64_t count = 0;
  // An error opening or stepping the listing ends the count early.
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
    ++count;
  // The listing holds one descriptor of its own while it runs.
  return count > 0 ? count - 1 : 0;
}

}  // namespace

ResourceUsage ResourceUsage::read() {
  ResourceUsage usage;
  const struct mallinfo2 info = mallinfo2();
  usage.heap_bytes = static_cast<std::int64_t>(info.uordblks);
  usage.mapped_bytes = static_cast<std::int64_t>(info.hblkhd);
  usage.rss_bytes = resident_bytes();
  usage.open_fds = open_descriptors();
  return usage;
}

}  // namespace soak
