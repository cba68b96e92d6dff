/*
 * Reads typed values out of sd-bus messages one at a time, leaving the message positioned at the
 * next value whether a read succeeds or not. Each variant reader goes through enter_variant, which
 * peeks at the next value, enters it only when its signature matches exactly and otherwise skips
 * it whole; the reader then reads and exits the variant. properties walks an "a{sv}" array entry
 * by entry, hands each name to the caller while the message stands at that entry's variant, and
 * skips any variant the caller left unread.
 */
#include "platform/dbus/bus_reader.h"

#include <systemd/sd-bus.h>

namespace platform::bus_reader {

namespace {
// Enters the variant when it holds `contents`; skips it (false) otherwise.
bool enter_variant(sd_bus_message* m, const char* contents) {
  char type = 0;
  const char* inside = nullptr;
  // Peeking does not move the read position; it returns 0 at the end of a container, so an
  // exhausted message and a value that is not a variant both give false with nothing consumed.
  if (sd_bus_message_peek_type(m, &type, &inside) <= 0 || type != 'v') return false;
  // A variant of another type, say one holding "i" when "s" was asked for, is skipped whole, so
  // the caller stands at the next value.
  if (!inside || std::string(inside) != contents) {
    sd_bus_message_skip(m, "v");
    return false;
  }
  return sd_bus_message_enter_container(m, 'v', contents) > 0;
}
}  // namespace

bool variant_string(sd_bus_message* m, std::string& out) {
  if (!enter_variant(m, "s")) return false;
  const char* text = nullptr;
  const bool ok = sd_bus_message_read(m, "s", &text) > 0 && text;
  if (ok) out = text;
  sd_bus_message_exit_container(m);
  return ok;
}

bool variant_int32(sd_bus_message* m, std::int32_t& out) {
  if (!enter_variant(m, "i")) return false;
  std::int32_t value = 0;
  const bool ok = sd_bus_message_read(m, "i", &value) > 0;
  if (ok) out = value;
  sd_bus_message_exit_container(m);
  return ok;
}

bool variant_strings(sd_bus_message* m, char element, std::vector<std::string>& out) {
  // Builds the two-character array signature, e.g. element 'o' gives "ao".
  const char contents[] = {'a', element, 0};
  if (!enter_variant(m, contents)) return false;
  const bool ok = strings(m, element, out);
  sd_bus_message_exit_container(m);
  return ok;
}

bool strings(sd_bus_message* m, char element, std::vector<std::string>& out) {
  const char inside[] = {element, 0};
  if (sd_bus_message_enter_container(m, 'a', inside) <= 0) return false;
  out.clear();
  const char* text = nullptr;
  int r;
  // read_basic returns 0 at the end of the array and a negative value on a bad element; only a
  // clean end makes the result true, and `out` then holds exactly the array's elements.
  while ((r = sd_bus_message_read_basic(m, element, &text)) > 0)
    if (text) out.emplace_back(text);
  sd_bus_message_exit_container(m);
  return r == 0;
}

bool properties(sd_bus_message* m, const std::function<bool(const std::string& name)>& take) {
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
  int r;
  // Entering a dictionary entry returns 0 once the array is exhausted, which ends the loop with r
  // == 0.
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) <= 0 || !name) return false;
    // Skipping an unread variant is what lets the entry's exit below succeed.
    if (!take(name)) sd_bus_message_skip(m, "v");
    if (sd_bus_message_exit_container(m) < 0) return false;
  }
  if (r < 0) return false;
  // Leaves the "a{sv}" array itself, the container entered at the top.
  return sd_bus_message_exit_container(m) >= 0;
}

}  // namespace platform::bus_reader
