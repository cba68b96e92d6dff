#include "platform/system/system.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/file_system/file_system.h"

namespace platform::sys {

namespace fs = platform::fs;

std::string executable_path() {
  // The buffer starts at 1,024 bytes and doubles until the name fits.
  for (std::size_t size = 1024; size <= (1u << 20); size *= 2) {
    std::vector<char> buffer(size);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
  }
  return {};
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool has_env(const char* name) { return std::getenv(name) != nullptr; }

std::string home_dir() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string config_home() {
  std::string v = env("XDG_CONFIG_HOME");
  return !v.empty() && v[0] == '/' ? v : home_dir() + "/.config";
}

std::string data_home() {
  std::string v = env("XDG_DATA_HOME");
  return !v.empty() && v[0] == '/' ? v : home_dir() + "/.local/share";
}

std::string state_home() {
  std::string v = env("XDG_STATE_HOME");
  return !v.empty() && v[0] == '/' ? v : home_dir() + "/.local/state";
}

namespace {
// The user-dirs file is a few lines; only its beginning is read, and only from a regular
// file, so a FIFO or a device in its place never holds up the start.
std::string read_user_dirs_file() {
  constexpr std::size_t max_bytes = 64 * 1024;
  const int handle = fs::open_file(config_home() + "/user-dirs.dirs", fs::OpenMode::read);
  if (handle == fs::invalid_handle) return {};
  std::string text(max_bytes, '\0');
  const std::int64_t n = fs::read_file(handle, text.data(), text.size());
  fs::close_file(handle);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}
}  // namespace

std::string user_dir(const std::string& name, const std::string& fallback) {
  const std::string key = "XDG_" + name + "_DIR";
  std::string v = env(key.c_str());
  if (!v.empty()) return v;
  // Lines look like: XDG_DOCUMENTS_DIR="$HOME/Documents"
  std::istringstream in(read_user_dirs_file());
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=\"", 0) != 0) continue;
    std::string value = line.substr(key.size() + 2);
    auto quote = value.find('"');
    if (quote == std::string::npos) continue;
    value.resize(quote);
    if (value.rfind("$HOME", 0) == 0) value = home_dir() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return home_dir() + "/" + fallback;
}

namespace {
bool is_private_folder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0077) == 0;
}
}  // namespace

std::string runtime_dir() {
  std::string v = env("XDG_RUNTIME_DIR");
  if (!v.empty() && v[0] == '/' && is_private_folder(v)) return v;
  std::string fallback = "/tmp/tunewell-" + std::to_string(::geteuid());
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return is_private_folder(fallback) ? fallback : std::string();
}

std::uint32_t tick_count_ms() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

double seconds_since_start() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double process_cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

namespace {
// The nice value the process was started with, read while static objects are made (on
// the main thread, before anything could change it). Priority levels count from it.
int read_start_nice() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  return nice == -1 && errno != 0 ? 0 : nice;
}
const int start_nice = read_start_nice();
}  // namespace

bool set_thread_priority(std::uint64_t thread_id, int level) {
  level = std::clamp(level, -2, 2);
  if (thread_id == 0) return false;
  // Niceness of that thread only (Linux threads are tasks of their own).
  const int nice = std::clamp(start_nice - 5 * level, -20, 19);
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id), nice) == 0;
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

void exit_now(int status) { ::_exit(status); }

}  // namespace platform::sys
