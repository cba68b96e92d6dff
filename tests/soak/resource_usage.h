#pragma once
// What the soak watches for growth: the heap in use (glibc's count over every arena, the
// chunks of the arenas and the large blocks mapped on their own apart), the resident set
// and the open file descriptors of this process.
//
// Threads: any; read() takes a snapshot of the whole process.
#include <cstdint>

namespace soak {

struct ResourceUsage {
  std::int64_t heap_bytes = 0;    // mallinfo2().uordblks: in-use chunks of the arenas
  std::int64_t mapped_bytes = 0;  // mallinfo2().hblkhd: in-use blocks mapped on their own
  std::int64_t rss_bytes = 0;     // VmRSS of /proc/self/status
  std::int64_t open_fds = 0;      // entries of /proc/self/fd, less the listing's own

  std::int64_t heap_in_use() const { return heap_bytes + mapped_bytes; }

  static ResourceUsage read();
};

}  // namespace soak
