#include "audio/equalizer_pcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace audio {

namespace {

// Coefficients this large (real value 2^34) cannot come from a sane setting; they would
// make the 64-bit sums meaningless.
constexpr double coefficient_limit = 4611686018427387904.0;  // 2^62

bool to_fixed(double value, std::int64_t& out) {
  double scaled = value * static_cast<double>(std::int64_t{1} << EqualizerPCM::fraction_bits);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= coefficient_limit) return false;
  out = static_cast<std::int64_t>(scaled);  // truncation
  return true;
}

inline std::int64_t magnitude(std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : v; }

template <int Bits>
inline std::int32_t to_internal(const std::uint8_t* p) {
  if constexpr (Bits == 16) {
    std::int16_t s;
    std::memcpy(&s, p, 2);
    return static_cast<std::int32_t>(s) * 4096;  // 2^12
  } else {
    return (static_cast<std::int32_t>(*p) - 128) * 1048576;  // 2^20
  }
}

}  // namespace

EqualizerPCM::EqualizerPCM() = default;

void EqualizerPCM::set_frequency(double hz) {
  liba::Lock hold(lock);
  frequency_ = hz;
  ready_ = false;
}

void EqualizerPCM::set_width(double octaves) {
  liba::Lock hold(lock);
  width_ = octaves;
  ready_ = false;
}

void EqualizerPCM::set_amplitude(double db) {
  liba::Lock hold(lock);
  amplitude_ = db;
  ready_ = false;
}

void EqualizerPCM::reset() {
  liba::Lock hold(lock);
  b0_ = 1;
  a1_ = a2_ = b1_ = b2_ = 0;
  memory_[0] = memory_[1] = Memory{};
  ready_ = false;
  history_.clear();
  history_channels_ = history_rate_ = history_bits_ = 0;
  wave_[0] = wave_[1] = Wave{};
  held_ = 0;
  waiting_ = PCMData();  // it belongs to the stream before the reset
}

bool EqualizerPCM::design() {
  ready_ = false;
  if (frequency_ > rate_ * 100.0 / 201.0) return false;  // above the band limit: bypass
  const double a = std::pow(10.0, amplitude_ * 0.025);
  const double w0 = 2.0 * std::numbers::pi * frequency_ / rate_;
  const double alpha = std::sin(w0) * std::sinh(std::numbers::ln2 / 2.0 * width_);
  const double a0 = 1.0 + alpha / a;
  std::int64_t b0, b1, b2, a2;
  if (!to_fixed((1.0 + alpha * a) / a0, b0) || !to_fixed(-2.0 * std::cos(w0) / a0, b1) ||
      !to_fixed((1.0 - alpha * a) / a0, b2) || !to_fixed((1.0 - alpha / a) / a0, a2))
    return false;
  b0_ = b0;
  b1_ = b1;
  b2_ = b2;
  a1_ = b1;
  a2_ = a2;
  memory_[0] = memory_[1] = Memory{};
  ready_ = true;
  return true;
}

// v * target / peak, truncated towards zero, for every sample of the half-wave. The
// division uses a reciprocal: with m = floor(2^90 / peak) + 1 (below 2^64 because the peak
// is above the knee) and |v * target| below 2^58, (|v * target| * m) >> 90 is the exact
// quotient, since the error it adds stays below 2^-32 while peak <= 2^31.
void EqualizerPCM::scale(int channel, int channels, std::int32_t from, std::int32_t to, std::int64_t peak) {
  const std::int64_t target = peak > ceiling ? ceiling : (peak + knee) / 2;
  const std::uint64_t m =
      static_cast<std::uint64_t>((static_cast<unsigned __int128>(1) << 90) / static_cast<std::uint64_t>(peak)) + 1;
  std::int32_t* v = history_.data() + channel;
  for (std::int32_t k = from; k < to; ++k) {
    std::int32_t& x = v[static_cast<std::size_t>(k) * channels];
    const std::int64_t product = static_cast<std::int64_t>(x) * target;
    const std::uint64_t size = static_cast<std::uint64_t>(product < 0 ? -product : product);
    const auto quotient = static_cast<std::int64_t>((static_cast<unsigned __int128>(size) * m) >> 90);
    // |quotient| <= target <= ceiling, so only the top needs limiting.
    const std::int64_t scaled = product < 0 ? -quotient : quotient;
    x = static_cast<std::int32_t>(std::min<std::int64_t>(scaled, ceiling - 1));
  }
}

// One channel's filter outputs and limiter walk, kept in locals while a block is
// filtered so that they stay in registers: each sample depends on the one before it.
// The inputs x1 and x2 are read again from the block instead.
struct EqualizerPCM::Channel {
  std::int32_t y1, y2;
  std::int32_t start;
  std::uint32_t peak;
};

template <int C, int Bits>
void EqualizerPCM::filter_and_limit(const std::uint8_t* src, std::int32_t n, std::int32_t look_ahead) {
  // The products and the sum wrap at 64 bits, as fixed-point arithmetic may (b1 equals a1).
  const auto b0 = static_cast<std::uint64_t>(b0_), a1 = static_cast<std::uint64_t>(a1_),
             b2 = static_cast<std::uint64_t>(b2_), a2 = static_cast<std::uint64_t>(a2_);
  constexpr std::ptrdiff_t stride = C * (Bits / 8);  // bytes per input frame
  std::int32_t* line = history_.data();
  const std::int32_t needed = look_ahead + n;

  // Loud half-waves are noted while filtering and scaled after each chunk of frames: no
  // call inside the loop, so the state stays in registers. Scaling later changes nothing:
  // the walk never looks back at a half-wave that has ended, and the filter works on the
  // unscaled output.
  struct Span {
    std::int32_t from, to;
    std::uint32_t peak;
    int channel;
  };
  constexpr std::int32_t chunk = 512;
  Span loud[C * (chunk + 2)];
  int spans = 0;
  auto scale_noted = [&] {
    for (int i = 0; i < spans; ++i) scale(loud[i].channel, C, loud[i].from, loud[i].to, loud[i].peak);
    spans = 0;
  };

  auto filter = [&](Channel& s, std::int32_t x, std::int32_t x1, std::int32_t x2) __attribute__((always_inline)) {
    // b1 equals a1, so b1 x1 - a1 y1 is a1 (x1 - y1): four multiplies instead of five,
    // the same sum modulo 2^64. Everything but the previous output comes first: that term
    // ends the chain from one sample to the next.
    const std::uint64_t early = b0 * static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) +
                                b2 * static_cast<std::uint64_t>(static_cast<std::int64_t>(x2)) -
                                a2 * static_cast<std::uint64_t>(static_cast<std::int64_t>(s.y2));
    const std::uint64_t acc =
        early + a1 * static_cast<std::uint64_t>(static_cast<std::int64_t>(x1) - static_cast<std::int64_t>(s.y1));
    const auto y = static_cast<std::int32_t>(static_cast<std::int64_t>(acc) >> fraction_bits);
    s.y2 = s.y1;
    s.y1 = y;
    return y;
  };
  // The walk: a change of sign (negative after non-negative, or positive after zero or
  // negative) ends the open half-wave, which is noted when it is loud.
  auto walk = [&](Channel& s, int ch, std::int32_t frame, std::int32_t before, std::int32_t y)
                  __attribute__((always_inline)) {
    const bool changed = ((y < 0) & (before >= 0)) | ((y > 0) & (before <= 0));
    const auto m = static_cast<std::uint32_t>(magnitude(y));
    if (__builtin_expect(changed, 0)) {
      if (s.peak > static_cast<std::uint32_t>(knee)) loud[spans++] = Span{s.start, frame, s.peak, ch};
      s.start = frame;
      s.peak = m;
    } else {
      s.peak = std::max(s.peak, m);
    }
  };

  Channel state[C];
  std::int32_t x1[C], x2[C];  // the inputs before the block
  for (int ch = 0; ch < C; ++ch) {
    state[ch] = Channel{memory_[ch].y1, memory_[ch].y2, wave_[ch].start, static_cast<std::uint32_t>(wave_[ch].peak)};
    x1[ch] = memory_[ch].x1;
    x2[ch] = memory_[ch].x2;
  }
  // The first two frames take their earlier inputs from the memory; the first one also
  // continues the walk from the line's last sample, or begins a new half-wave after one
  // that ended on a zero.
  for (std::int32_t f = 0; f < std::min(n, 2); ++f) {
    const std::int32_t frame = look_ahead + f;
    for (int ch = 0; ch < C; ++ch) {
      Channel& s = state[ch];
      const std::int32_t x = to_internal<Bits>(src + f * stride + ch * (Bits / 8));
      const std::int32_t before = s.y1;
      const std::int32_t y = filter(s, x, x1[ch], x2[ch]);
      x2[ch] = x1[ch];
      x1[ch] = x;
      line[static_cast<std::size_t>(frame) * C + ch] = y;
      if (f > 0) {
        walk(s, ch, frame, before, y);
      } else if (wave_[ch].fresh) {
        s.start = frame;
        s.peak = static_cast<std::uint32_t>(magnitude(y));
      } else {
        walk(s, ch, frame, wave_[ch].last, y);
      }
    }
  }

  Channel left = state[0];
  Channel right = state[C - 1];
  const std::uint8_t* in = src + 2 * stride;
  std::int32_t* out = line + static_cast<std::size_t>(look_ahead + 2) * C;
  for (std::int32_t frame = look_ahead + 2; frame < needed;) {
    const std::int32_t end = std::min(needed, frame + chunk);
    for (; frame < end; ++frame, in += stride, out += C) {
      const std::int32_t before_left = left.y1;
      const std::int32_t y_left =
          filter(left, to_internal<Bits>(in), to_internal<Bits>(in - stride), to_internal<Bits>(in - 2 * stride));
      out[0] = y_left;
      walk(left, 0, frame, before_left, y_left);
      if constexpr (C == 2) {
        constexpr int at = Bits / 8;
        const std::int32_t before_right = right.y1;
        const std::int32_t y_right = filter(right, to_internal<Bits>(in + at), to_internal<Bits>(in + at - stride),
                                            to_internal<Bits>(in + at - 2 * stride));
        out[1] = y_right;
        walk(right, 1, frame, before_right, y_right);
      }
    }
    scale_noted();
  }
  scale_noted();
  state[0] = left;
  if constexpr (C == 2) state[1] = right;
  if (n > 2) {
    for (int ch = 0; ch < C; ++ch) {
      x1[ch] = to_internal<Bits>(src + (n - 1) * stride + ch * (Bits / 8));
      x2[ch] = to_internal<Bits>(src + (n - 2) * stride + ch * (Bits / 8));
    }
  }

  for (int ch = 0; ch < C; ++ch) {
    const Channel& s = state[ch];
    Wave w{s.start, s.peak, s.y1, false};
    // A half-wave that reaches the end of the line on a zero is complete; the next
    // sample begins another.
    if (w.last == 0) {
      if (w.peak > knee) scale(ch, C, w.start, needed, w.peak);
      w.start = needed;
      w.fresh = true;
    }
    memory_[ch] = Memory{x1[ch], x2[ch], s.y1, s.y2};
    wave_[ch] = w;
  }
}

void EqualizerPCM::emit(PCMData& out, std::int32_t frames, int channels, int bits, std::int32_t rate) const {
  const std::size_t count = static_cast<std::size_t>(frames) * channels;
  const std::int32_t* v = history_.data();
  SharedBuffer bytes(static_cast<std::int32_t>(count * (bits / 8)));
  std::uint8_t* p = bytes.writable();
  if (bits == 16) {
    auto* d = reinterpret_cast<std::int16_t*>(p);
    auto convert = [](std::int32_t x) { return static_cast<std::int16_t>(std::clamp(x >> 12, -32768, 32767)); };
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16)  // fixed-size chunks vectorise well
      for (std::size_t k = 0; k < 16; ++k) d[i + k] = convert(v[i + k]);
    for (; i < count; ++i) d[i] = convert(v[i]);
  } else {
    for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<std::uint8_t>(std::clamp((v[i] >> 20) + 128, 0, 255));
  }
  out.data = bytes;
  out.channels = channels;
  out.bits_per_sample = bits;
  out.sample_rate = rate;
}

void EqualizerPCM::flush(PCMData& out) {
  const int c = history_channels_;
  for (int ch = 0; ch < c; ++ch) {
    Wave& w = wave_[ch];
    if (!w.fresh && w.start < held_ && w.peak > knee) scale(ch, c, w.start, held_, w.peak);
  }
  emit(out, held_, c, history_bits_, history_rate_);
  // What follows, if anything, starts after a tenth of silence, as after a reset.
  std::fill(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(held_) * c, 0);
  memory_[0] = memory_[1] = Memory{};
  wave_[0] = wave_[1] = Wave{};
  held_ = 0;
}

PCMData& EqualizerPCM::get(PCMData& out, int frames) {
  liba::Lock hold(lock);
  PCMData in;
  if (!waiting_.data.empty())
    in = std::exchange(waiting_, PCMData());
  else
    pull(in, frames);
  process(out, in);
  return out;
}

void EqualizerPCM::on_data(const PCMData& in) {
  liba::Lock hold(lock);
  PCMData out;
  process(out, in);
  push(out);
  if (!waiting_.data.empty()) {
    const PCMData next = std::exchange(waiting_, PCMData());
    process(out, next);
    push(out);
  }
}

void EqualizerPCM::process(PCMData& out, const PCMData& in) {
  if (amplitude_ == 0.0) {
    out = in;
    return;
  }
  if (in.data.empty()) {  // the end of the stream: hand out the look-ahead
    if (held_ > 0)
      flush(out);
    else
      out = in;
    return;
  }
  // Another format ends the held frames' stream as its end would; the block waits for the
  // next call. Checked before the formats that pass through, which must not overtake them.
  if (held_ > 0 && (in.channels != history_channels_ || in.bits_per_sample != history_bits_ ||
                    in.sample_rate != history_rate_)) {
    flush(out);
    waiting_ = in;
    return;
  }
  const int c = in.channels;
  const int bits = in.bits_per_sample;
  const std::int32_t r = in.sample_rate;
  const std::int32_t n = in.frames();
  if ((c != 1 && c != 2) || (bits != 8 && bits != 16) || r <= 0 || r > max_rate || n <= 0) {
    out = in;
    return;
  }
  if (r != rate_) {
    rate_ = r;
    ready_ = false;
  }
  if (!ready_ && !design()) {
    out = in;
    return;
  }

  const std::int32_t look_ahead = r / 10;
  const std::int32_t needed = look_ahead + n;
  const std::size_t needed_samples = static_cast<std::size_t>(needed) * c;
  if (history_channels_ != c || history_rate_ != r || history_.size() < needed_samples) {
    std::vector<std::int32_t> line(needed_samples, 0);
    if (history_channels_ == c && history_rate_ == r) {
      std::copy(history_.begin(), history_.end(), line.begin());
    } else {
      wave_[0] = wave_[1] = Wave{};  // a new, silent line
    }
    history_.swap(line);
    history_channels_ = c;
    history_rate_ = r;
  }
  history_bits_ = bits;

  const std::uint8_t* src = in.data.data();
  if (c == 2)
    bits == 16 ? filter_and_limit<2, 16>(src, n, look_ahead) : filter_and_limit<2, 8>(src, n, look_ahead);
  else
    bits == 16 ? filter_and_limit<1, 16>(src, n, look_ahead) : filter_and_limit<1, 8>(src, n, look_ahead);

  emit(out, n, c, bits, r);

  // The look-ahead moves to the front for the next block.
  std::copy(history_.begin() + static_cast<std::ptrdiff_t>(n) * c,
            history_.begin() + static_cast<std::ptrdiff_t>(needed) * c, history_.begin());
  held_ = look_ahead;
  for (int ch = 0; ch < c; ++ch) {
    Wave& w = wave_[ch];
    w.start -= n;
    if (w.start < 0) {
      // The half-wave began in what has just left: the walk starts again at the front,
      // over frames it has seen to hold no change of sign.
      w.start = 0;
      w.peak = 0;
      for (std::int32_t f = 0; f < look_ahead; ++f)
        w.peak = std::max(w.peak, magnitude(history_[static_cast<std::size_t>(f) * c + ch]));
    }
  }
}

}  // namespace audio
