#pragma once
// Base of the decoders that turn compressed blocks of type T into PCM. A pull asks the
// reader for input_count(frames) units, decodes them and hands out the decoded frames in
// slices of at most the requested size; an answer never spans two decoded blocks, and an
// empty answer means the end of the stream. Blocks that decode to nothing are skipped.
#include <algorithm>
#include <cstdint>

#include "audio/blocks.h"
#include "audio/pipeline.h"
#include "foundation/nocopy.h"

namespace audio {

template <class T>
class BlockDecoderPCM : public Provider<PCMData>, public Consumer<T>, liba::Nocopy {
 public:
  using Input = T;
  ~BlockDecoderPCM() override = default;

  // Under the decoder's own (consumer-side) lock.
  PCMData& get(PCMData& out, int frames) override {
    liba::Lock hold(this->lock);
    while (pending.data.empty()) {
      T in;
      this->pull(in, input_count(frames));
      if (in.data.empty()) break;
      decode(pending, in);
    }
    std::int64_t wanted = static_cast<std::int64_t>(pending.frame_bytes()) * std::max(frames, 0);
    std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, pending.data.size()));
    if (n == 0) {
      out = PCMData();
      return out;
    }
    out.data = pending.data.slice(0, n);
    out.channels = pending.channels;
    out.bits_per_sample = pending.bits_per_sample;
    out.sample_rate = pending.sample_rate;
    pending.data = pending.data.slice(n, pending.data.size() - n);
    return out;
  }

  // The push path: decode the block and push the result on (pending is not involved).
  void on_data(const T& in) override {
    liba::Lock hold(this->lock);
    PCMData out;
    decode(out, in);
    this->push(out);
  }

  virtual void decode(PCMData& out, const T& in) = 0;
  // How many units to ask the reader for when `frames` frames are wanted.
  virtual int input_count(int frames) = 0;

 protected:
  PCMData pending;  // decoded frames not yet handed out
};

}  // namespace audio
