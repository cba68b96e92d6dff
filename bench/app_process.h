#pragma once
// What a running program costs, as /proc shows it from outside, for the program's
// benchmarks: per thread the CPU time (schedstat's run time, in nanoseconds: the 10 ms
// ticks of utime and stime are too coarse for a few hundred milliseconds in a minute) and
// the context switches (voluntary: it slept and was woken; involuntary: the scheduler
// took the core away), and for the process its resident memory.
//
// A thread that ends inside an interval takes its figures with it: an interval counts
// the threads alive at its end (and those present at both ends at their difference).
//
// Header-only.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace appbench {

struct ThreadFigures {
  std::string name;
  long long cpu_ns = 0;
  long voluntary = 0;
  long involuntary = 0;
};

struct ProcessSample {
  std::map<long, ThreadFigures> threads;  // by thread id
  long rss_kb = 0;                        // VmRSS
  long anon_kb = 0;                       // RssAnon: the heap and the stacks
};

// A "Name:   value kB" line's value; `fallback` when the line is missing.
inline long status_value(const std::string& line, const char* key, long fallback) {
  const std::string prefix = std::string(key) + ":";
  if (line.rfind(prefix, 0) != 0) return fallback;
  return std::atol(line.c_str() + prefix.size());
}

inline ProcessSample sample_process(pid_t pid) {
  namespace fs = std::filesystem;
  ProcessSample sample;
  const fs::path root = "/proc/" + std::to_string(pid);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root / "task", ec)) {
    const long tid = std::atol(entry.path().filename().c_str());
    ThreadFigures f;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    f.name = line.substr(open + 1, close - open - 1);
    std::ifstream schedstat(entry.path() / "schedstat");
    schedstat >> f.cpu_ns;
    std::ifstream status(entry.path() / "status");
    while (std::getline(status, line)) {
      f.voluntary = status_value(line, "voluntary_ctxt_switches", f.voluntary);
      f.involuntary = status_value(line, "nonvoluntary_ctxt_switches", f.involuntary);
    }
    sample.threads[tid] = f;
  }
  std::ifstream status(root / "status");
  for (std::string line; std::getline(status, line);) {
    sample.rss_kb = status_value(line, "VmRSS", sample.rss_kb);
    sample.anon_kb = status_value(line, "RssAnon", sample.anon_kb);
  }
  return sample;
}

// The difference between two samples of one process, `seconds` apart.
struct IntervalFigures {
  double seconds = 0;
  double cpu_share = 0;            // of one core, every thread
  double gui_cpu_share = 0;        // the main thread's
  long switches = 0;               // voluntary + involuntary, every thread
  long voluntary = 0;              // every thread
  long gui_switches = 0;           // voluntary + involuntary, the main thread's
  std::vector<std::string> per_thread;  // one line per thread that ran or switched
};

inline IntervalFigures difference(pid_t pid, const ProcessSample& before, const ProcessSample& after, double seconds) {
  IntervalFigures r;
  r.seconds = seconds;
  long long cpu_ns = 0;
  for (const auto& [tid, a] : after.threads) {
    const auto b = before.threads.find(tid);
    const ThreadFigures zero;
    const ThreadFigures& was = b == before.threads.end() ? zero : b->second;
    const long long dt = a.cpu_ns - was.cpu_ns;
    const long dv = a.voluntary - was.voluntary, di = a.involuntary - was.involuntary;
    cpu_ns += dt;
    r.switches += dv + di;
    r.voluntary += dv;
    if (tid == pid) {
      r.gui_switches = dv + di;
      r.gui_cpu_share = static_cast<double>(dt) / 1e9 / seconds;
    }
    if (dt || dv || di) {
      char text[200];
      std::snprintf(text, sizeof text, "    %-16s %s %6.3f %% CPU, %6.2f wake-ups/s (%.2f voluntary)", a.name.c_str(),
                    tid == pid ? "(GUI)" : "     ", 100.0 * dt / 1e9 / seconds, (dv + di) / seconds, dv / seconds);
      r.per_thread.push_back(text);
    }
  }
  r.cpu_share = static_cast<double>(cpu_ns) / 1e9 / seconds;
  return r;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime prints them.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace appbench
