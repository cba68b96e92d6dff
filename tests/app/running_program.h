#pragma once
// A program started as a child process, as a user (or a session) starts it: with its
// own arguments and environment, its output in a file, waited for with a time limit and
// sent signals. Used by the whole-program test and by the program's benchmarks.
//
// Header-only.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace apptest {

class RunningProgram {
 public:
  // `environment` holds "NAME=value" entries that replace or add to this process's
  // environment; "NAME" alone removes the variable. stdout and stderr go to
  // `output_path`, stdin comes from /dev/null.
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& output_path = "/dev/null") {
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& change : environment)
        if (change.substr(0, change.find('=')) == name) replaced = true;
      if (!replaced) env_strings.push_back(entry);
    }
    for (const std::string& change : environment)
      if (change.find('=') != std::string::npos) env_strings.push_back(change);
    std::vector<char*> argv, envp;
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child starts with every signal at its default, whatever this process blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }

  ~RunningProgram() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      int raw = 0;
      ::waitpid(pid_, &raw, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The exit status (0..255), 128 + the signal's number when a signal ended it, or -1
  // when it still runs after `timeout`.
  int wait(std::chrono::milliseconds timeout) {
    if (status_ >= 0 || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int raw = 0;
      const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
      if (got == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
      }
      if (got < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  bool signal(int number) { return pid_ > 0 && status_ < 0 && ::kill(pid_, number) == 0; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Runs a program to its end, at most `timeout`: its exit status as RunningProgram::wait
// gives it (a program still running then is killed, and -1 returned).
inline int run_to_end(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, std::chrono::milliseconds timeout,
                      const std::string& output_path = "/dev/null") {
  RunningProgram running(program, arguments, environment, output_path);
  return running.wait(timeout);
}

}  // namespace apptest
