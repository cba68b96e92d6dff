#include "audio/decoder_mpc.h"

#include <mpc/mpcdec.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <type_traits>

namespace audio {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// Debian's libmpcdec is built without MPC_FIXED_POINT: its samples are floats with full
// scale at +-1.0, and the header says so when included without that definition.
static_assert(std::is_same_v<MPC_SAMPLE_FORMAT, float>, "libmpcdec with floating-point samples expected");

// Fewer bits than any real frame takes (a frame's length field alone is 20 bits in stream
// version 7; real frames, even of silence, take hundreds).
constexpr std::int64_t min_frame_bits = 32;

// Library frames in a row that may yield no samples (the start of a gapless stream skips
// its leading silence) before the stream counts as ended.
constexpr int max_empty_frames = 64;

os::File& file_of(mpc_reader* reader) { return *static_cast<os::File*>(reader->data); }

mpc_int32_t read_callback(mpc_reader* reader, void* buffer, mpc_int32_t size) {
  return file_of(reader).read(buffer, size);
}
mpc_bool_t seek_callback(mpc_reader* reader, mpc_int32_t offset) {
  return file_of(reader).seek(offset) ? MPC_TRUE : MPC_FALSE;
}
mpc_int32_t tell_callback(mpc_reader* reader) { return file_of(reader).tell(); }
mpc_int32_t size_callback(mpc_reader* reader) { return file_of(reader).size(); }
mpc_bool_t canseek_callback(mpc_reader*) { return MPC_TRUE; }

}  // namespace

struct DecoderMPC::Library {
  mpc_reader reader{};
  mpc_demux* demux = nullptr;
  mpc_streaminfo info{};
  MPC_SAMPLE_FORMAT samples[MPC_DECODER_BUFFER_LENGTH];

  ~Library() {
    if (demux) mpc_demux_exit(demux);
  }
};

DecoderMPC::DecoderMPC(std::u16string_view path) : LibraryDecoderPCM(path) {
  liba::Lock hold(lock_);
  if (!file_.is_ok()) return;
  auto library = std::make_unique<Library>();
  library->reader = {read_callback, seek_callback, tell_callback, size_callback, canseek_callback, &file_};
  library->demux = mpc_demux_init(&library->reader);
  if (!library->demux) return;
  mpc_demux_get_info(library->demux, &library->info);
  const mpc_streaminfo& info = library->info;
  // The library's synthesis writes at most two channels into a buffer sized for them; a
  // stream version 8 header may claim up to sixteen.
  if (info.channels == 0 || info.channels > 2 || info.sample_freq == 0) return;
  channels_ = static_cast<std::int32_t>(info.channels);
  rate_ = static_cast<std::int32_t>(std::min<std::int64_t>(info.sample_freq, int32_max));
  average_bitrate_ = std::isfinite(info.average_bitrate)
                         ? static_cast<std::int32_t>(std::clamp(info.average_bitrate, 0.0, double(int32_max)))
                         : 0;
  // The header's sample count is not trusted beyond what the file can hold: the library
  // decodes (and seeks through) frames past the end of the data until that count is reached,
  // which for a hostile count of billions takes hours.
  const std::int64_t most = static_cast<std::int64_t>(file_.size()) * 8 / min_frame_bits * MPC_FRAME_LENGTH;
  length_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(mpc_streaminfo_get_length_samples(&library->info), 0, std::min(most, int32_max)));
  library_ = std::move(library);
}

DecoderMPC::~DecoderMPC() {
  liba::Lock hold(lock_);
  pending_ = PCMData();
  library_.reset();
}

std::int16_t DecoderMPC::to_pcm16(float sample) {
  const float scaled = sample * 32768.0f;
  if (!(scaled == scaled)) return 0;  // NaN
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::lrint(scaled));
}

PCMData& DecoderMPC::get(PCMData& out, int frames) {
  liba::Lock hold(lock_);
  out = PCMData();
  if (channels_ == 0) return out;
  ReaderSeekPull pull(seek_, [this] { return position_; }, [this](std::int32_t frames) { seek_locked(frames); });
  for (int empty = 0; pending_.data.empty(); ++empty) {
    // The stream ends at its length even when the library would go on.
    if (empty == max_empty_frames || position_ >= length_) return out;
    mpc_frame_info frame{};
    frame.buffer = library_->samples;
    if (mpc_demux_decode(library_->demux, &frame) != MPC_STATUS_OK || frame.bits == -1) return out;
    const std::int32_t n = static_cast<std::int32_t>(std::min<mpc_uint32_t>(frame.samples, MPC_FRAME_LENGTH));
    if (n == 0) continue;
    SharedBuffer pcm(channels_ * n * 2);
    std::uint8_t* o = pcm.writable();
    for (std::int32_t i = 0; i < channels_ * n; ++i, o += 2) store_s16(o, to_pcm16(library_->samples[i]));
    pending_.data = pcm;
    pending_.channels = channels_;
    pending_.bits_per_sample = 16;
    pending_.sample_rate = rate_;
    position_ = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(position_) + n, int32_max));
  }
  const std::int64_t k = std::min<std::int64_t>(2 * static_cast<std::int64_t>(std::max(frames, 0)) * channels_,
                                                pending_.data.size());
  out = pending_;
  out.data = pending_.data.slice(0, static_cast<std::int32_t>(k));
  pending_.data = pending_.data.slice(static_cast<std::int32_t>(k), pending_.data.size() - static_cast<std::int32_t>(k));
  if (k == 0) out = PCMData();
  return out;
}

bool DecoderMPC::is_valid() { return channels_ != 0; }

bool DecoderMPC::at_end() { return channels_ == 0 || seek_.shown() >= length_; }

std::int32_t DecoderMPC::length() { return length_; }

std::int32_t DecoderMPC::position() { return seek_.shown(); }

void DecoderMPC::set_position(std::int32_t frames) {
  if (channels_ == 0) return;
  // Within the stream: the library would otherwise skip frame by frame to any target.
  frames = std::clamp(frames, 0, length_);
  std::unique_lock hold(lock_, std::try_to_lock);
  if (!hold.owns_lock()) {
    seek_.post(frames, frames);
    return;
  }
  seek_locked(frames);
}

void DecoderMPC::seek_locked(std::int32_t frames) {
  position_ = frames;
  mpc_demux_seek_sample(library_->demux, static_cast<mpc_uint64_t>(position_));
  seek_.publish(position_);
}

}  // namespace audio
