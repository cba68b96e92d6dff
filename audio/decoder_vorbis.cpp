#include "audio/decoder_vorbis.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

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
  // Where a link starts, in frames of the whole file and in seconds, and its rate.
  struct Link {
    std::int64_t first_frame;
    double first_second;
    std::int32_t rate;
  };

  OggVorbis_File handle{};
  std::vector<Link> links;  // in file order; never empty once opened
  // The fewest and the most channels of any link. A read asks for room for n frames of
  // the fewest, so that it stays within n frames whichever link it lands in.
  int fewest_channels = 0;
  int most_channels = 0;

  // Builds the links' table; false when a link is unusable.
  bool measure();
  // The link holding the frame, or the time: the last one starting at or before it
  // (an empty link gives way to the one after it, which starts at the same place).
  const Link& link_at_frame(std::int64_t frame) const;
  const Link& link_at_second(double second) const;
};

bool DecoderVorbis::Library::measure() {
  // A stream the library cannot seek has no per-link totals: one link, the first's rate.
  const long count = ov_seekable(&handle) ? ov_streams(&handle) : 1;
  if (count <= 0) return false;
  std::int64_t frame = 0;
  double second = 0.0;
  for (long i = 0; i < count; ++i) {
    const vorbis_info* info = ov_info(&handle, static_cast<int>(i));
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > int32_max) return false;
    const auto rate = static_cast<std::int32_t>(info->rate);
    links.push_back(Link{frame, second, rate});
    fewest_channels = i == 0 ? info->channels : std::min(fewest_channels, info->channels);
    most_channels = std::max(most_channels, info->channels);
    if (count > 1) {
      const ogg_int64_t frames = ov_pcm_total(&handle, static_cast<int>(i));
      if (frames < 0) return false;
      frame += frames;
      second += static_cast<double>(frames) / rate;
    }
  }
  return true;
}

const DecoderVorbis::Library::Link& DecoderVorbis::Library::link_at_frame(std::int64_t frame) const {
  auto after = std::upper_bound(links.begin(), links.end(), frame,
                                [](std::int64_t f, const Link& l) { return f < l.first_frame; });
  return after == links.begin() ? links.front() : *(after - 1);
}

const DecoderVorbis::Library::Link& DecoderVorbis::Library::link_at_second(double second) const {
  auto after = std::upper_bound(links.begin(), links.end(), second,
                                [](double s, const Link& l) { return s < l.first_second; });
  return after == links.begin() ? links.front() : *(after - 1);
}

DecoderVorbis::DecoderVorbis(std::u16string_view path) : LibraryDecoderPCM(path) {
  liba::Lock hold(lock_);
  if (!file_.is_ok()) return;
  auto library = std::make_unique<Library>();
  const ov_callbacks callbacks = {read_callback, seek_callback, close_callback, tell_callback};
  if (ov_open_callbacks(&file_, &library->handle, nullptr, 0, callbacks) != 0) return;  // cleared by the library
  const vorbis_info* info = ov_info(&library->handle, 0);  // the first link
  if (!info || info->channels <= 0 || info->rate <= 0 || !library->measure()) {
    ov_clear(&library->handle);
    return;
  }
  channels_ = info->channels;
  rate_ = static_cast<std::int32_t>(std::min<long>(info->rate, int32_max));
  // After opening a chained file the library reads on from the second link; back to the
  // start, so that the first link plays.
  if (library->links.size() > 1) ov_raw_seek(&library->handle, 0);
  // The library divides the stream's bits by its duration in whole milliseconds: a stream
  // shorter than a millisecond would divide by zero.
  if (ov_time_total(&library->handle, -1) > 0)
    average_bitrate_ = static_cast<std::int32_t>(std::clamp<long>(ov_bitrate(&library->handle, -1), 0, int32_max));
  library_ = std::move(library);
  valid_ = true;
  length_ = saturate(ov_pcm_total(&library_->handle, -1));
  seek_.publish(position_locked());
}

DecoderVorbis::~DecoderVorbis() {
  liba::Lock hold(lock_);
  if (library_) ov_clear(&library_->handle);
}

PCMData& DecoderVorbis::get(PCMData& out, int frames) {
  liba::Lock hold(lock_);
  out = PCMData();
  if (!valid_) return out;
  ReaderSeekPull pull(seek_, [this] { return position_locked(); }, [this](std::int32_t frames) { seek_locked(frames); });
  const int n = std::clamp(frames, 0, max_frames);
  if (n == 0 || ended_) return out;
  SharedBuffer pcm(std::max(library_->fewest_channels * n, library_->most_channels) * 2);
  auto* bytes = reinterpret_cast<char*>(pcm.writable());
  int bitstream = 0;
  long got = ov_read(&library_->handle, bytes, library_->fewest_channels * n * 2, &bitstream);
  // Room for fewer frames than one of a link with more channels reads nothing; that is not
  // the end. The library is on that link now: one frame of it.
  if (got == 0 && library_->fewest_channels * n < library_->most_channels) {
    const vorbis_info* now = ov_info(&library_->handle, -1);
    if (now && now->channels > 0 && now->channels <= library_->most_channels)
      got = ov_read(&library_->handle, bytes, now->channels * 2, &bitstream);
  }
  if (got <= 0) return out;
  // A chained file may change its format between links: the block says what this one is.
  const vorbis_info* info = ov_info(&library_->handle, -1);
  out.data = pcm.slice(0, static_cast<std::int32_t>(got));
  out.channels = info ? info->channels : channels_;
  out.bits_per_sample = 16;
  out.sample_rate = info ? static_cast<std::int32_t>(info->rate) : rate_;
  return out;
}

bool DecoderVorbis::is_valid() { return valid_; }

bool DecoderVorbis::at_end() { return !valid_ || seek_.shown() == length_; }

std::int32_t DecoderVorbis::length() { return length_; }

std::int32_t DecoderVorbis::position() { return seek_.shown(); }

std::int32_t DecoderVorbis::position_locked() {
  return ended_ ? length_ : saturate(ov_pcm_tell(&library_->handle));
}

void DecoderVorbis::set_position(std::int32_t frames) {
  if (!valid_) return;
  std::unique_lock hold(lock_, std::try_to_lock);
  if (!hold.owns_lock()) {
    seek_.post(frames, frames >= length_ ? length_ : std::max(frames, 0));
    return;
  }
  seek_locked(frames);
}

void DecoderVorbis::seek_locked(std::int32_t frames) {
  // The library refuses a seek past the end and stays where it was, which would play on.
  ended_ = frames >= length_;
  if (!ended_) ov_pcm_seek(&library_->handle, std::max(frames, 0));
  seek_.publish(position_locked());
}

std::int32_t DecoderVorbis::to_position(double seconds) {
  if (!valid_) return LibraryDecoderPCM::to_position(seconds);
  const Library::Link& link = library_->link_at_second(seconds);
  const double into = std::trunc((seconds - link.first_second) * link.rate);
  return saturate_to_int32(static_cast<double>(link.first_frame) + into);
}

double DecoderVorbis::to_seconds(std::int32_t frames) {
  if (!valid_) return LibraryDecoderPCM::to_seconds(frames);
  const Library::Link& link = library_->link_at_frame(frames);
  return link.first_second + static_cast<double>(frames - link.first_frame) / link.rate;
}

}  // namespace audio
