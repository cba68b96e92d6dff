#include "audio/decoder_vorbis.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace audio {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

std::int32_t saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, int32_max)); }

// The library reads the program's file through these; the decoder owns the file, so
// close does nothing.
size_t read_callback(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  const size_t bytes = std::min<size_t>(size * std::min<size_t>(count, int32_max / size), int32_max);
  const std::int32_t got = static_cast<os::File*>(source)->read(buffer, static_cast<std::int32_t>(bytes));
  return static_cast<size_t>(got) / size;
}

int seek_callback(void* source, ogg_int64_t offset, int whence) {
  os::File& file = *static_cast<os::File*>(source);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = file.tell();
  if (whence == SEEK_END) base = file.size();
  const std::int64_t target = base + offset;
  // A seek the file cannot make fails, so that the library does not read from the wrong place.
  if (target < 0 || target > int32_max || !file.seek(static_cast<std::int32_t>(target))) return -1;
  return 0;
}

int close_callback(void*) { return 0; }

long tell_callback(void* source) { return static_cast<os::File*>(source)->tell(); }

}  // namespace

struct DecoderVorbis::Library {
  OggVorbis_File handle{};
};

DecoderVorbis::DecoderVorbis(std::u16string_view path) : LibraryDecoderPCM(path) {
  liba::Lock hold(lock_);
  if (!file_.is_ok()) return;
  auto library = std::make_unique<Library>();
  const ov_callbacks callbacks = {read_callback, seek_callback, close_callback, tell_callback};
  if (ov_open_callbacks(&file_, &library->handle, nullptr, 0, callbacks) != 0) return;  // cleared by the library
  const vorbis_info* info = ov_info(&library->handle, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    ov_clear(&library->handle);
    return;
  }
  channels_ = info->channels;
  rate_ = static_cast<std::int32_t>(std::min<long>(info->rate, int32_max));
  // The library divides the stream's bits by its duration in whole milliseconds: a stream
  // shorter than a millisecond would divide by zero.
  if (ov_time_total(&library->handle, -1) > 0)
    average_bitrate_ = static_cast<std::int32_t>(std::clamp<long>(ov_bitrate(&library->handle, -1), 0, int32_max));
  library_ = std::move(library);
  valid_ = true;
}

DecoderVorbis::~DecoderVorbis() {
  liba::Lock hold(lock_);
  if (library_) ov_clear(&library_->handle);
}

PCMData& DecoderVorbis::get(PCMData& out, int frames) {
  liba::Lock hold(lock_);
  out = PCMData();
  if (!valid_) return out;
  const int n = std::clamp(frames, 0, max_frames);
  if (n == 0) return out;
  SharedBuffer pcm(channels_ * n * 2);
  int bitstream = 0;
  const long got = ov_read(&library_->handle, reinterpret_cast<char*>(pcm.writable()), pcm.size(), &bitstream);
  if (got <= 0) return out;
  // A chained file may change its format between links: the block says what this one is.
  const vorbis_info* info = ov_info(&library_->handle, -1);
  out.data = pcm.slice(0, static_cast<std::int32_t>(got));
  out.channels = info ? info->channels : channels_;
  out.bits_per_sample = 16;
  out.sample_rate = info ? static_cast<std::int32_t>(info->rate) : rate_;
  return out;
}

bool DecoderVorbis::is_valid() {
  liba::Lock hold(lock_);
  return valid_;
}

bool DecoderVorbis::at_end() {
  liba::Lock hold(lock_);
  return !valid_ || position() == length();
}

std::int32_t DecoderVorbis::length() {
  liba::Lock hold(lock_);
  return valid_ ? saturate(ov_pcm_total(&library_->handle, -1)) : 0;
}

std::int32_t DecoderVorbis::position() {
  liba::Lock hold(lock_);
  return valid_ ? saturate(ov_pcm_tell(&library_->handle)) : 0;
}

void DecoderVorbis::set_position(std::int32_t frames) {
  liba::Lock hold(lock_);
  if (valid_) ov_pcm_seek(&library_->handle, frames);
}

}  // namespace audio
