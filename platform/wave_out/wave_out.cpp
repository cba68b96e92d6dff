/*
 * Holds the backend-independent parts of WaveOut. open wraps each backend's open_device to record
 * the last error, next_handle issues process-wide device handles, and post builds notices. The
 * factory turns an output name into a backend, with sdl wrapped in a fallback to null.
 */
#include "platform/wave_out/wave_out.h"

#include <atomic>
#include <cstdio>

#include "platform/system/system.h"
#include "platform/wave_out/null/wave_out_null.h"
#include "platform/wave_out/sdl/wave_out_sdl.h"
#include "platform/wave_out/wav/wave_out_wav.h"
#include "platform/wave_out/wave_out_fallback.h"

namespace platform {

std::string describe(const WaveFormat& format) {
  return std::to_string(format.rate) + " Hz, " + std::to_string(format.channels) +
         (format.channels == 1 ? " channel, " : " channels, ") + std::to_string(format.bits) + " bits";
}

WaveDevice WaveOut::open(const WaveFormat& format, ThreadQueue& notices) {
  WaveOpenError error = WaveOpenError::none;
  WaveDevice device = open_device(format, notices, error);
  // A backend that returns 0 without naming a reason is reported as a device error.
  if (device == 0 && error == WaveOpenError::none) error = WaveOpenError::device;
  last_error_ = device ? WaveOpenError::none : error;
  return device;
}

bool WaveOut::prepare(WaveHeader& header) {
  // A null buffer is accepted only when it has zero length.
  if (header.data == nullptr && header.length != 0) return false;
  header.prepared = true;
  return true;
}

WaveDevice WaveOut::next_handle() {
  // One counter is shared by every backend, so no two devices in the process ever receive the same
  // handle.
  static std::atomic<WaveDevice> last{0};
  WaveDevice handle = ++last;
  // When the counter wraps past 0 it is skipped, because 0 means no device.
  if (handle == 0) handle = ++last;  // after 2^32 opens
  return handle;
}

void WaveOut::post(ThreadQueue& notices, std::uint32_t id, WaveDevice device, WaveHeader* header) {
  // The notice has target 0, id as the message, wparam as the device handle and lparam as the
  // header pointer, which is 0 for open and close.
  notices.post(Message{0, id, device, reinterpret_cast<std::intptr_t>(header)});
}

std::unique_ptr<WaveOut> make_wave_out(std::string_view choice) {
  if (choice == "null") return std::make_unique<WaveOutNull>();
  // A bare "wav:" has no path, so it fails this test and falls through to sdl with the
  // unknown-output warning.
  if (choice.starts_with("wav:") && choice.size() > 4) return std::make_unique<WaveOutWav>(std::string(choice.substr(4)));
  std::string warning;
  // An empty choice selects sdl without a warning.
  if (!choice.empty() && choice != "sdl") {
    warning = "unknown audio output \"" + std::string(choice) + "\" (use sdl, null or wav:PATH); using sdl";
    std::fprintf(stderr, "tunewell: %s\n", warning.c_str());
  }
  // The warning is handed to the fallback as well as printed, so it can also be taken through
  // take_warning.
  return std::make_unique<WaveOutFallback>(std::make_unique<WaveOutSdl>(), std::make_unique<WaveOutNull>(), warning);
}

std::unique_ptr<WaveOut> make_wave_out_from_env() { return make_wave_out(sys::env("TUNEWELL_AUDIO")); }

}  // namespace platform
