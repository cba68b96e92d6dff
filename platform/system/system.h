#pragma once
// Process-level services: where the program and the user's folders are, the clock,
// thread priorities and the immediate end of the process. Strings are native UTF-8.
#include <cstdint>
#include <string>

namespace platform::sys {

// Full path of the running program (the resolved /proc/self/exe); empty on failure.
std::string executable_path();
// An environment variable, or empty.
std::string env(const char* name);
bool has_env(const char* name);
// $HOME, or the password database's home.
std::string home_dir();
// $XDG_CONFIG_HOME or ~/.config.
std::string config_home();
// $XDG_DATA_HOME or ~/.local/share.
std::string data_home();
// $XDG_STATE_HOME or ~/.local/state: data that outlives a run but is not worth keeping
// like a setting (the log, when the program's folder cannot take it).
std::string state_home();
// A user folder of the XDG user-dirs scheme ("DOCUMENTS", "MUSIC"): the environment
// variable XDG_<name>_DIR, then ~/.config/user-dirs.dirs, then ~/<fallback>.
std::string user_dir(const std::string& name, const std::string& fallback);
// A private folder for sockets and locks: $XDG_RUNTIME_DIR when it is ours and closed to
// others, else /tmp/tunewell-<uid> made with mode 0700. Empty when neither is safe.
std::string runtime_dir();

// Monotonic milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t tick_count_ms();
// Seconds since the process started (monotonic, with fractions).
double seconds_since_start();
// CPU seconds (user + system) used by the process so far.
double process_cpu_seconds();

// -2 lowest .. +2 highest (clamped) for a thread of this process, counted from the nice
// value the process started with: level 0 is that value, each level 5 nice steps from it
// (held within -20..19), so a program started with `nice` keeps its levels' meaning.
// False, changing nothing, when the system refuses: a nice value below the thread's
// current one needs CAP_SYS_NICE or room under RLIMIT_NICE, so without those a lowered
// thread cannot be raised back.
bool set_thread_priority(std::uint64_t thread_id, int level);
std::uint64_t current_thread_id();

// Ends the process at once with the status: no destructors, no atexit handlers.
[[noreturn]] void exit_now(int status);

}  // namespace platform::sys
