#include "foundation/log.h"

#include <cstdio>
#include <string>

#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/message_box/message_box.h"
#include "platform/system/system.h"

namespace liba {

TextOStream& TextOStream::operator<<(std::u16string_view text) {
  write(text.data(), text.data() + text.size());
  return *this;
}

TextOStream& TextOStream::operator<<(std::string_view text) { return *this << std::u16string_view(narrow_to_wide(text)); }

TextOStream& TextOStream::operator<<(std::int32_t value) { return *this << std::u16string_view(to_u16(value)); }

TextOStream& TextOStream::operator<<(long value) { return *this << std::u16string_view(to_u16(value)); }

TextOStream& TextOStream::operator<<(std::uint32_t value) { return *this << std::u16string_view(widen(std::to_string(value))); }

TextOStream& TextOStream::operator<<(double value) { return *this << std::u16string_view(to_u16(value)); }

namespace {

struct CurrentLog {
  std::mutex mutex;
  std::shared_ptr<TextOStream> stream;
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

}  // namespace

LogStream log() {
  const bool on = log_switch();
  CurrentLog& current = current_log();
  std::lock_guard lock(current.mutex);
  if (!current.stream || current.made_for != on) {
    current.stream.reset();  // closes the old file before the new one truncates it
    if (on)
      current.stream = std::make_shared<os::Log>(u"%app_full_name%.txt");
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
    out.flush();
  }
  platform::show_message_box(utf16_to_utf8(place), utf16_to_utf8(message));
  platform::sys::exit_now(1);
}

}  // namespace liba

namespace os {

TextOStreamFile::TextOStreamFile(std::u16string_view path) : file_(path, Write) {
  static constexpr unsigned char bom[2] = {0xFF, 0xFE};
  file_.write(bom, 2);
}

void TextOStreamFile::write(const char16_t* first, const char16_t* last) {
  const std::string bytes = liba::utf16le_bytes(std::u16string_view(first, static_cast<std::size_t>(last - first)));
  file_.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void TextOStreamFile::flush() { file_.flush(); }

void Log::write(const char16_t* first, const char16_t* last) {
  std::lock_guard lock(lock_);
  TextOStreamFile::write(first, last);
}

void Log::flush() {
  std::lock_guard lock(lock_);
  TextOStreamFile::flush();
}

}  // namespace os
