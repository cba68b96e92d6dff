#pragma once
// The null wave output: plays nothing and returns each buffer as soon as it is written
// (reported as played through), so the pipeline runs as fast as it can.
#include "platform/wave_out/wave_out_immediate.h"

namespace platform {

class WaveOutNull final : public WaveOutImmediate {};

}  // namespace platform
