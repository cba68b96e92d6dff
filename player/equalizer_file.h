#pragma once
// Equalizer.xml: the equalizer's centre frequency, band width and gain, read each time the
// equalizer is switched on, never written. The user's own file in the configuration
// folder is read when there is one that loads; otherwise the one installed beside the
// program.
//
// Layout: <Equalizer Frequency Width Amplitude>, three reals. A value that is missing,
// does not parse, or would make the filter unstable (a frequency or width not above 0)
// keeps its default.
//
// Threads: the user-interface thread only.
#include <string_view>

namespace player {

struct EqualizerValues {
  double frequency = 80.0;  // Hz
  double width = 2.0;       // octaves
  double amplitude = 8.0;   // dB
  bool operator==(const EqualizerValues&) const = default;
};

// Reads user_folder/Equalizer.xml, or when that does not load, program_folder/Equalizer.xml.
EqualizerValues read_equalizer_values(std::u16string_view user_folder,
                                      std::u16string_view program_folder = u"%app_path%");

// What switching the equalizer on or off gives it: on, the frequency, then the width, then
// the amplitude; off, the amplitude 0 alone (a gain of 0 dB passes blocks untouched),
// frequency and width left as they are. `Equalizer` offers set_frequency, set_width and
// set_amplitude (audio::EqualizerPCM).
template <class Equalizer>
void apply_equalizer_values(Equalizer& equalizer, bool on, const EqualizerValues& values) {
  if (on) {
    equalizer.set_frequency(values.frequency);
    equalizer.set_width(values.width);
    equalizer.set_amplitude(values.amplitude);
  } else {
    equalizer.set_amplitude(0.0);
  }
}

}  // namespace player
