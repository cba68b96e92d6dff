#pragma once
// Texts of the play panel and the status line while a file is loaded: the clock, the
// format line and the status line.
//
// Threads: pure functions of their arguments; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace player {

// A time of `seconds` (truncated to whole seconds; negative, NaN and infinite as 0) as
// "h:mm:ss" ("0:03:25"), or, from ten hours on, the hours and " h" ("12 h"). With
// `with_sign` a "-" comes first, except at 0: "-0:00:00" is never shown.
std::u16string time_text(double seconds, bool with_sign);

// The clock: in elapsed mode the position, otherwise the time left with a sign
// ("-1:02:09").
std::u16string clock_text(bool elapsed_mode, double position_seconds, double length_seconds);

// The format line, by integer division: "44kHz 16bit 128kbps" for 44100 Hz, 16 bits and
// 128000 bits per second.
std::u16string format_line(std::int32_t sample_rate, std::int32_t bits_per_sample, std::int32_t bitrate);

// A language text by key, with the text to use when the language has no entry
// (skinner::Properties::translate).
using Translate = std::function<std::u16string(std::u16string_view key, std::u16string_view default_text)>;

// The status line: "Status_Play"; then "Status_Random" when random play is on and the
// playlist holds more than one file, otherwise "Status_Repeat" when repeat is on and the
// current index + 1; then "Status_From" and the count. The pieces are the language's
// texts, joined by single blanks; a key without an entry gives the key itself, except
// "Status_Play", which then gives nothing. Empty pieces take no blank. English:
// "Play Repeat 3 from 12", "Play Random from 12".
std::u16string status_line(const Translate& translate, bool random, bool repeat, std::int32_t current_index,
                           std::int32_t count);

}  // namespace player
