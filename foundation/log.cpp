/*
 * Turns text and numbers into UTF-16 and passes it to a stream's write, and keeps one shared log
 * stream that log() rebuilds whenever the "Log" switch changes. While the switch is on, the stream
 * is an os::Log file opened beside the program or in the state folder; while it is off, it is a
 * stream that discards everything. TextOStreamFile writes the byte-order mark once, then UTF-16LE
 * bytes for each write, and Log serialises those writes under its own mutex.
 */
#include "foundation/log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/file_system/file_system.h"
#include "platform/message_box/message_box.h"
#include "platform/safe_write/own_file.h"
#include "platform/system/system.h"

namespace liba {

TextOStream& TextOStream::operator<<(std::u16string_view text) {
  write(text.data(), text.data() + text.size());
  return *this;
}

TextOStream& TextOStream::operator<<(std::string_view text) { return *this << std::u16string_view(narrow_to_wide(text)); }

TextOStream& TextOStream::operator<<(std::int32_t value) { return *this << std::u16string_view(to_u16(value)); }

TextOStream& TextOStream::operator<<(long value) { return *this << std::u16string_view(to_u16(value)); }

// Unsigned values are formatted in decimal by std::to_string and then widened.
TextOStream& TextOStream::operator<<(std::uint32_t value) { return *this << std::u16string_view(widen(std::to_string(value))); }

TextOStream& TextOStream::operator<<(double value) { return *this << std::u16string_view(to_u16(value)); }

namespace {

struct CurrentLog {
  std::mutex mutex;
  std::shared_ptr<TextOStream> stream;
  // The switch value the current stream was made for, so log() can tell when the switch has
  // changed.
  bool made_for = false;
};

CurrentLog& current_log() {
  static CurrentLog* current = new CurrentLog;  // never destroyed: threads may log at exit
  return *current;
}

bool log_switch() {
  std::uint32_t on = 0;
  if (!os::read_registry_dword(os::program_registry_key, u"Log", on)) return false;
  return on != 0;
}

// Opens the log where it can be written, and says on stderr where it went when that is
// not beside the program, or that it went nowhere.
std::shared_ptr<TextOStream> open_log_file() {
  // The program's full path with ".txt" added, as a native path with macros expanded.
  const std::string beside = os::native_path(u"%app_full_name%.txt");
  os::Log::Opened opened = os::Log::open(beside, platform::sys::state_home() + "/Tarvik");
  if (!opened.log) {
    std::fprintf(stderr, "Tunewell: the log cannot be written (%s)\n", opened.trouble.c_str());
    return std::make_shared<TextOStreamEmpty>();
  }
  // trouble still says why the first place failed, so the stderr line shows both where the log
  // went and why.
  if (opened.path != beside)
    std::fprintf(stderr, "Tunewell: the log is written to %s (%s)\n", opened.path.c_str(), opened.trouble.c_str());
  return std::shared_ptr<TextOStream>(std::move(opened.log));
}

}  // namespace

LogStream log() {
  const bool on = log_switch();
  CurrentLog& current = current_log();
  std::lock_guard lock(current.mutex);
  // A new stream is made on the first call, or when the switch has changed since the last one.
  // Turning it off and on again drops the discard stream and opens the file afresh, which empties
  // it.
  if (!current.stream || current.made_for != on) {
    current.stream.reset();  // closes the old file before the new one empties it
    if (on)
      current.stream = open_log_file();
    else
      current.stream = std::make_shared<TextOStreamEmpty>();
    current.made_for = on;
  }
  return LogStream(current.stream);
}

void fatal_error(std::u16string_view place, std::u16string_view message) {
  {
    LogStream out = log();
    out << u"Gluck: " << message << u" @ " << place << u"\n";
    // exit_now runs no destructors, so this flush is what puts the line into the file.
    out.flush();
  }
  platform::show_message_box(utf16_to_utf8(place), utf16_to_utf8(message));
  platform::sys::exit_now(1);
}

}  // namespace liba

namespace os {

namespace fs = platform::fs;

TextOStreamFile::TextOStreamFile(std::u16string_view path)
    : TextOStreamFile(fs::open_own_file_for_rewrite(native_path(path))) {}

TextOStreamFile::TextOStreamFile(int handle) : handle_(handle) {
  static constexpr unsigned char bom[2] = {0xFF, 0xFE};
  // 0xFF 0xFE is the UTF-16LE byte-order mark. It is written only when the handle is valid.
  if (handle_ >= 0) fs::write_file(handle_, bom, 2);
}

TextOStreamFile::~TextOStreamFile() { fs::close_file(handle_); }

void TextOStreamFile::write(const char16_t* first, const char16_t* last) {
  // A stream whose file did not open ignores every write.
  if (handle_ < 0) return;
  const std::string bytes = liba::utf16le_bytes(std::u16string_view(first, static_cast<std::size_t>(last - first)));
  fs::write_file(handle_, bytes.data(), bytes.size());
}

void TextOStreamFile::flush() {
  if (handle_ >= 0) fs::flush_file(handle_);
}

Log::Opened Log::open(const std::string& beside_program, const std::string& state_folder) {
  Opened opened;
  // On success the lambda records the log and its path. On failure it adds "path: reason" to
  // trouble, with "; " between places.
  auto attempt = [&](const std::string& path) {
    int error = 0;
    const int handle = fs::open_own_file_for_rewrite(path, &error);
    if (handle != fs::invalid_handle) {
      opened.log = std::make_unique<Log>(handle);
      opened.path = path;
      return true;
    }
    if (!opened.trouble.empty()) opened.trouble += "; ";
    opened.trouble += path + ": " + std::strerror(error);
    return false;
  };
  if (attempt(beside_program)) return opened;
  // Takes the part after the last '/'. When there is no '/', npos + 1 wraps to 0 and the whole
  // string is the name: "/opt/tw/tunewell.txt" gives "tunewell.txt".
  const std::string name = beside_program.substr(beside_program.find_last_of('/') + 1);
  // A path ending in '/' has no name, so the state folder is not tried and trouble holds only the
  // first failure.
  if (name.empty()) return opened;
  fs::make_directories(state_folder, 0700);
  attempt(state_folder + "/" + name);
  return opened;
}

void Log::write(const char16_t* first, const char16_t* last) {
  std::lock_guard lock(lock_);
  TextOStreamFile::write(first, last);
}

void Log::flush() {
  std::lock_guard lock(lock_);
  TextOStreamFile::flush();
}

}  // namespace os
