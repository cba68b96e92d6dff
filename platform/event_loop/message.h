#pragma once
// Messages carried by the GUI thread's event loop and by the player thread's queue.
#include <cstdint>

namespace platform {

// A receiver of messages registered with an event loop. Id 0 addresses nobody.
using TargetId = std::uint32_t;

struct Message {
  TargetId target = 0;
  std::uint32_t id = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

// Message numbers. The values follow the window messages the program was designed
// around, so logs and protocols stay recognisable; only the meaning matters here.
namespace msg {
constexpr std::uint32_t quit = 0x0012;
constexpr std::uint32_t timer = 0x0113;     // wparam = timer id
constexpr std::uint32_t copy_data = 0x004A; // a command line handed over by a second copy
constexpr std::uint32_t user = 0x0400;      // first private message number
}  // namespace msg

}  // namespace platform
