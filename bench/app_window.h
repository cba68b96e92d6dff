#pragma once
// The program's window as the X server shows it, for the benchmarks and screenshots that
// run build/app/tunewell under Xvfb: found by the process id the window carries
// (_NET_WM_PID, set by SDL), read back pixel by pixel.
//
// Header-only; a program that includes it links X11. One that uses KeyPressWatch calls
// XInitThreads first: the watch reads its own connection on a thread of its own.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (Status, None, Bool) stay inside this header's functions.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace appbench {

// BUILD/app/tunewell for a benchmark built in BUILD/bench.
inline std::string program_beside_benchmarks() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "build/app/tunewell";
  std::string path(self, static_cast<std::size_t>(n));
  path.erase(path.rfind('/'));   // BUILD/bench
  path.erase(path.rfind('/') + 1);  // BUILD/
  return path + "app/tunewell";
}

struct WindowPixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, rows top-down
  bool operator==(const WindowPixels&) const = default;
};

class XWindows {
 public:
  XWindows() : display_(XOpenDisplay(nullptr)) {}
  ~XWindows() {
    if (display_) XCloseDisplay(display_);
  }
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;
  bool is_open() const { return display_ != nullptr; }

  // The first mapped window whose _NET_WM_PID is `pid` (searched from the root down);
  // 0 when there is none yet.
  std::uint64_t find(long pid) {
    if (!display_) return 0;
    return find_below(DefaultRootWindow(display_), pid);
  }

  // What the X server shows in the window; empty when it is gone.
  WindowPixels read(std::uint64_t window) {
    WindowPixels result;
    if (!display_ || window == 0) return result;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, static_cast<Window>(window), &attributes)) return result;
    XImage* image = XGetImage(display_, static_cast<Window>(window), 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return result;
    result.width = attributes.width;
    result.height = attributes.height;
    result.pixels.reserve(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
      for (int x = 0; x < result.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const std::uint32_t r = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
        const std::uint32_t g = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
        const std::uint32_t b = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
        result.pixels.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
      }
    XDestroyImage(image);
    return result;
  }

  // The window's picture in the server's own pixel layout: cheap to take and to compare
  // with the last one while watching for a paint. Empty when the window is gone.
  std::vector<char> read_raw(std::uint64_t window) {
    std::vector<char> bytes;
    if (!display_ || window == 0) return bytes;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, static_cast<Window>(window), &attributes)) return bytes;
    XImage* image = XGetImage(display_, static_cast<Window>(window), 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image) return bytes;
    bytes.assign(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
  }

 private:
  std::uint64_t find_below(Window window, long pid) {
    if (pid_of(window) == pid && is_mapped(window)) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return 0;
    std::uint64_t found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = find_below(children[i], pid);
    if (children) XFree(children);
    return found;
  }

  long pid_of(Window window) {
    const Atom property = XInternAtom(display_, "_NET_WM_PID", True);
    if (property == 0) return -1;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  bool is_mapped(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  Display* display_;
};

// The key presses the X server delivers to a window, seen on a connection and a thread of
// their own so that each is timed as it arrives (the program's own connection receives
// the same event at the same moment).
class KeyPressWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit KeyPressWatch(std::uint64_t window) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    XSelectInput(display_, static_cast<Window>(window), KeyPressMask);
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~KeyPressWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }
  KeyPressWatch(const KeyPressWatch&) = delete;
  KeyPressWatch& operator=(const KeyPressWatch&) = delete;

  // The presses seen so far, and when the last one arrived.
  long count() const { return count_; }
  Clock::time_point last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

 private:
  void run() {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    while (!stop_) {
      if (!XPending(display_)) {
        fd.revents = 0;
        poll(&fd, 1, 20);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = Clock::now();
      }
      ++count_;
    }
  }

  Display* display_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<long> count_{0};
  mutable std::mutex mutex_;
  Clock::time_point last_{};
};

}  // namespace appbench
