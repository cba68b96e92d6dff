// The hand-over from a second copy of the program to the first, on hostile input.
//
// The input is what a peer wrote on the socket, as the first copy reads it: a frame,
// taken in pieces of the sizes the socket happens to give (drawn from the input's first
// byte). A frame is refused, or complete without a byte beyond it; its message is decoded
// as the application decodes it and looked at as the main form does (does the path exist,
// is it a folder, the path without its trailing '/').
//
// The same bytes also stand for a second copy's command line (arguments split at NUL):
// it is parsed as the program's entry does, and a path it accepts must be absolute and
// tidy, and travel through the frame to the first copy unchanged, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_info.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/instance_channel/handover_frame.h"
#include "player/command_line.h"
#include "fuzz/input_file.h"

namespace {

using fuzz::check;

// Reads a frame out of `bytes` in pieces as the listener does; the bytes it took.
std::size_t read_frame(platform::HandoverFrame& frame, std::string_view bytes, std::uint8_t piece_seed) {
  std::size_t used = 0;
  std::uint32_t state = piece_seed | 0x100u;
  while (used < bytes.size()) {
    const std::size_t missing = frame.missing();
    if (missing == 0 || missing == SIZE_MAX) break;
    state = state * 1103515245u + 12345u;
    const std::size_t piece = 1 + (state >> 16) % 64;
    const std::size_t offered = std::min(piece, bytes.size() - used);
    const std::size_t taken = frame.take(bytes.substr(used, offered));
    check(taken == std::min(offered, missing), "a frame takes what is missing and no more");
    used += taken;
  }
  return used;
}

bool is_tidy(const std::string& path) {
  if (path == "/") return true;
  if (path.empty() || path.front() != '/' || path.back() == '/') return false;
  if (path.find("//") != std::string::npos) return false;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t next = path.find('/', i + 1);
    const std::string_view step =
        std::string_view(path).substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
    if (step == "." || step == "..") return false;
    if (next == std::string::npos) break;
    i = next;
  }
  return true;
}

// What the main form does with a handed-over path before it opens anything.
void look_at(std::u16string_view path) {
  const os::FileInfo info(path);
  if (!info.exists()) return;
  const std::u16string target = os::strip_trailing_separator(path);
  check(target.size() <= path.size(), "stripping makes no path longer");
  (void)info.is_directory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The first copy's side: the bytes as they arrive.
  platform::HandoverFrame frame;
  const std::size_t used = read_frame(frame, bytes, data[0]);
  if (frame.missing() == 0) {
    const std::string message = frame.message();
    check(used == platform::HandoverFrame::header_size + message.size(), "a frame is its header and message");
    check(platform::HandoverFrame::of(message) == bytes.substr(0, used), "the frame is the one sent for it");
    look_at(liba::from_utf16le_bytes(message));
  }

  // The second copy's side: these bytes as its command line.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (arguments.size() < 8 && start <= bytes.size()) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    arguments.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  const std::string working = data[0] % 2 ? "/home/user/Music/./a b/../c" : "";
  const player::CommandLine line = player::parse_command_line(arguments, working);
  if (line.action == player::CommandLine::Action::error) {
    check(!line.error.empty(), "an error says something");
    check(line.path.empty(), "an error names no path");
    return 0;
  }
  if (line.action != player::CommandLine::Action::run || line.path.empty()) return 0;
  check(is_tidy(line.path), "a path is absolute and tidy");
  check(player::absolute_path(line.path, working) == line.path, "tidying a tidy path changes nothing");

  // Handed over as the application does (UTF-16LE in a frame), it arrives unchanged.
  const std::u16string command_line = os::from_native_path(line.path);
  platform::HandoverFrame received;
  const std::string sent = platform::HandoverFrame::of(liba::utf16le_bytes(command_line));
  if (sent.size() - platform::HandoverFrame::header_size > platform::HandoverFrame::max_message) return 0;
  check(read_frame(received, sent, data[0]) == sent.size() && received.missing() == 0, "a sent frame is read whole");
  const std::u16string arrived = liba::from_utf16le_bytes(received.message());
  check(arrived == command_line, "the command line arrives unchanged");
  check(os::native_path(arrived) == line.path, "and names the same bytes");
  look_at(arrived);
  return 0;
}
