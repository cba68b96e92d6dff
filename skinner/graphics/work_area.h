#pragma once
// The device the program runs as and the part of its screen that forms may use.
//
// On Linux the device is configured, not detected: the registry value "Device" (the
// environment variable TUNEWELL_DEVICE overrides it) is "pocketpc" (the default) or
// "smartphone"; "Screen" (TUNEWELL_SCREEN) is the screen size as "WIDTHxHEIGHT", default
// 480x640.
//
// Threads: any thread.
#include <string_view>

#include "skinner/graphics/point.h"

namespace skinner {

enum class DeviceKind { pocket_pc, smartphone };

// Decided at the first call and kept for the rest of the run.
DeviceKind current_device_kind();
// The configured screen size; the default when the value is missing or malformed.
Point current_screen_size();

// "pocketpc" or "smartphone" in any letter case; anything else is a Pocket PC.
DeviceKind parse_device_kind(std::u16string_view text);
// "WxH" with each side 1 to 32767; anything else gives (0, 0).
Point parse_screen_size(std::u16string_view text);

// The height b of the top bar (title) and of the bottom bar (menu) for a screen width.
int bar_height(DeviceKind device, int screen_width);

// The screen less the two bars, without the input-panel rule; its origin is (0, b).
struct WorkArea {
  Point origin;
  Point size;
};
WorkArea work_area(DeviceKind device, Point screen);

}  // namespace skinner
