/*
 * Switches the screen off and on through one of three DisplayPower variants, chosen once by the
 * factories below. The backlight factory scans the folder's entries in name order. It prefers a
 * device whose bl_power file is writable, then one whose brightness file is writable. Without
 * either, the caller falls back to blanking the window through Display. Every call reads or writes
 * the files afresh, so a level changed outside the program shows up in is_on.
 */
#include "platform/display_power/display_power.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/display/display.h"
#include "platform/file_system/file_system.h"
#include "platform/system/system.h"

namespace platform {
namespace {

bool read_number(const std::string& path, long& value) {
  std::ifstream in(path);
  return static_cast<bool>(in >> value);
}

// Closing before the check makes the result include the flush, so a value the file refuses to take
// shows as false rather than only a failed open.
bool write_number(const std::string& path, long value) {
  std::ofstream out(path);
  out << value << '\n';
  out.close();
  return static_cast<bool>(out);
}

// The backlight's own power switch: 0 is on (unblank), 4 is powered down.
class BacklightPower final : public DisplayPower {
 public:
  explicit BacklightPower(std::string file) : file_(std::move(file)) {}
  bool supported() const override { return true; }
  void set_power(bool on) override { write_number(file_, on ? 0 : 4); }
  bool is_on() const override {
    long value = 0;
    // A file that cannot be read counts as on; only a value read other than 0 counts as off.
    return !read_number(file_, value) || value == 0;
  }

 private:
  std::string file_;
};

// Devices without a power switch: brightness 0 is off; switching on restores the level
// seen before (the maximum when that was 0 too).
class BrightnessPower final : public DisplayPower {
 public:
  explicit BrightnessPower(std::string folder) : folder_(std::move(folder)) {}
  bool supported() const override { return true; }
  // Example: brightness 120, off saves 120 and writes 0; on then reads 0 and writes 120. Switching
  // off at level 0 keeps the earlier saved_; with none saved, max_brightness is used, and 1 if
  // that cannot be read.
  void set_power(bool on) override {
    long current = 0;
    read_number(folder_ + "/brightness", current);
    if (!on) {
      if (current > 0) saved_ = current;
      write_number(folder_ + "/brightness", 0);
      return;
    }
    // Already lit: the level is left alone, so switching on never overrides a brightness set
    // meanwhile.
    if (current > 0) return;
    long level = saved_;
    if (level <= 0 && !read_number(folder_ + "/max_brightness", level)) level = 1;
    // The written level is at least 1, so switching on never writes 0, even when max_brightness
    // reads as 0.
    write_number(folder_ + "/brightness", std::max(level, 1L));
  }
  bool is_on() const override {
    long value = 1;
    return !read_number(folder_ + "/brightness", value) || value > 0;
  }

 private:
  std::string folder_;
  // Zero until the first switch-off seen at a nonzero level.
  long saved_ = 0;
};

class WindowPower final : public DisplayPower {
 public:
  // Holds a reference, so the Display must outlive this object.
  explicit WindowPower(Display& display) : display_(display) {}
  bool supported() const override { return true; }
  void set_power(bool on) override { display_.set_blanked(!on); }
  bool is_on() const override { return !display_.is_blanked(); }

 private:
  Display& display_;
};

}  // namespace

std::unique_ptr<DisplayPower> make_display_power_backlight(const std::string& backlight_root) {
  std::vector<std::string> names;
  fs::DirectoryReader folder(backlight_root);
  std::string name;
  for (fs::EntryKind kind; folder.next(name, kind);)
    if (name[0] != '.') names.push_back(name);
  // Sorted so the choice does not depend on the order the directory yields its entries.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string folder = backlight_root + "/" + name;
    if (access((folder + "/bl_power").c_str(), W_OK) == 0) return std::make_unique<BacklightPower>(folder + "/bl_power");
  }
  // Second pass: a writable bl_power on any device wins over every device that only has a writable
  // brightness.
  for (const std::string& name : names) {
    const std::string folder = backlight_root + "/" + name;
    if (access((folder + "/brightness").c_str(), W_OK) == 0) return std::make_unique<BrightnessPower>(folder);
  }
  return nullptr;
}

std::unique_ptr<DisplayPower> make_display_power_window(Display& display) {
  return std::make_unique<WindowPower>(display);
}

std::unique_ptr<DisplayPower> make_display_power(Display& display) {
  // Only the value "0" leaves the backlight out; any other value tries it first.
  if (sys::env("TUNEWELL_BACKLIGHT") != "0")
    if (auto backlight = make_display_power_backlight("/sys/class/backlight")) return backlight;
  return make_display_power_window(display);
}

}  // namespace platform
