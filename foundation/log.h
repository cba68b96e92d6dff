#pragma once
// The diagnostic log and the fatal error report.
//
// The log is switched by the registry value "Log" (TUNEWELL_LOG overrides it), read at
// every use of log(); while it is off, writes go nowhere and cost no file work. While it
// is on, lines go to "%app_full_name%.txt" in UTF-16LE with a byte-order mark; each line
// holds exactly what its writer puts, ending with "\n". When that file cannot be written
// safely (an installed, read-only program folder, or a link or someone else's file under
// its name) the log goes to the file of the same name in $XDG_STATE_HOME/Tarvik/, and a
// line on stderr says where; when neither can be written, stderr says that instead.
//
// Threads: any thread may log. Each single write is atomic; a line of several chained
// writes may interleave with another thread's writes between its pieces.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>


namespace liba {

class TextOStream {
 public:
  virtual ~TextOStream() = default;
  virtual void write(const char16_t* first, const char16_t* last) = 0;
  virtual void flush() = 0;

  TextOStream& operator<<(std::u16string_view text);
  TextOStream& operator<<(const char16_t* text) { return *this << std::u16string_view(text); }
  // Narrow text from outside: UTF-8 when valid, else Windows-1252.
  TextOStream& operator<<(std::string_view text);
  TextOStream& operator<<(const char* text) { return *this << std::string_view(text); }
  TextOStream& operator<<(std::int32_t value);   // "%d"
  TextOStream& operator<<(long value);           // "%ld"
  TextOStream& operator<<(std::uint32_t value);  // "%u"
  TextOStream& operator<<(double value);         // "%f"
};

// Swallows everything.
class TextOStreamEmpty final : public TextOStream {
 public:
  void write(const char16_t*, const char16_t*) override {}
  void flush() override {}
};

// A handle on the current log stream. Keep it only for one statement: the stream it
// holds stays alive while the handle does, even if the switch changes meanwhile.
class LogStream {
 public:
  explicit LogStream(std::shared_ptr<TextOStream> stream) : stream_(std::move(stream)) {}
  template <class T>
  LogStream& operator<<(const T& value) {
    *stream_ << value;
    return *this;
  }
  void flush() { stream_->flush(); }
  TextOStream& stream() { return *stream_; }

 private:
  std::shared_ptr<TextOStream> stream_;
};

// The current log: a file while "Log" is set, else a stream that swallows everything.
// Turning the switch off and on again starts the file afresh.
LogStream log();

// Writes "Gluck: <message> @ <place>" to the log and flushes it, shows the message
// (caption: place) and ends the process at once with exit status 1: no destructor runs
// and nothing is saved.
[[noreturn]] void fatal_error(std::u16string_view place, std::u16string_view message);

}  // namespace liba

namespace os {

// A UTF-16LE text file beginning with the byte-order mark.
class TextOStreamFile : public liba::TextOStream {
 public:
  // Creates or empties the file (path macros expanded) as
  // platform::fs::open_own_file_for_rewrite does: a symbolic link at the name is never
  // followed, and only a file of this user's own is emptied.
  explicit TextOStreamFile(std::u16string_view path);
  // Takes over a native handle open for writing (invalid_handle: a stream that is not ok).
  explicit TextOStreamFile(int handle);
  ~TextOStreamFile() override;
  TextOStreamFile(const TextOStreamFile&) = delete;
  TextOStreamFile& operator=(const TextOStreamFile&) = delete;

  void write(const char16_t* first, const char16_t* last) override;
  void flush() override;
  bool is_ok() const { return handle_ >= 0; }

 private:
  int handle_;
};

// The log file: writes and flushes are serialised.
class Log final : public TextOStreamFile {
 public:
  using TextOStreamFile::TextOStreamFile;

  // The log file at the first place that takes it: `beside_program` (a native path), else
  // the file of the same name in `state_folder`, which is made (mode 0700) when missing.
  // The log is null when neither opens; `trouble` then says why, place by place.
  struct Opened;
  static Opened open(const std::string& beside_program, const std::string& state_folder);

  void write(const char16_t* first, const char16_t* last) override;
  void flush() override;

 private:
  std::recursive_mutex lock_;
};

struct Log::Opened {
  std::unique_ptr<Log> log;
  std::string path;     // the file opened
  std::string trouble;  // why the places that were tried did not open
};

}  // namespace os
