/*
 * Formats the play panel's clock, format line and status line. time_text does the clock's
 * arithmetic and clock_text only picks elapsed or remaining time, while status_line joins
 * translated pieces through a small appender.
 */
#include "player/status_texts.h"

#include <algorithm>

#include "foundation/text.h"

namespace player {

namespace {

std::u16string two_digits(std::int64_t value) {
  // Valid only for 0 to 99; its callers pass minutes and seconds, both below 60.
  return std::u16string{static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
}

std::u16string decimal(std::int64_t value) { return liba::widen(std::to_string(value)); }

}  // namespace

std::u16string time_text(double seconds, bool with_sign) {
  // Far beyond any file's length, and far inside the 64-bit range.
  constexpr double longest = 1e15;
  std::int64_t t = 0;
  // Truncated toward zero, so 0.9 gives 0. Negative values also give 0, which then drops the sign.
  if (seconds > 0.0) t = static_cast<std::int64_t>(std::min(seconds, longest));  // NaN fails the test
  std::u16string text = with_sign && t != 0 ? u"-" : u"";
  const std::int64_t hours = t / 3600;
  text += decimal(hours);
  if (hours > 9) return text + u" h";
  // For 3725 s: hours 1, minutes 125 / 60 = 2, seconds 5, giving "1:02:05".
  return text + u":" + two_digits(t % 3600 / 60) + u":" + two_digits(t % 60);
}

std::u16string clock_text(bool elapsed_mode, double position_seconds, double length_seconds) {
  if (elapsed_mode) return time_text(position_seconds, false);
  return time_text(length_seconds - position_seconds, true);
}

std::u16string format_line(std::int32_t sample_rate, std::int32_t bits_per_sample, std::int32_t bitrate) {
  return decimal(sample_rate / 1000) + u"kHz " + decimal(bits_per_sample) + u"bit " + decimal(bitrate / 1000) + u"kbps";
}

std::u16string status_line(const Translate& translate, bool random, bool repeat, std::int32_t current_index,
                           std::int32_t count) {
  std::u16string line;
  // Empty pieces are skipped entirely, so a missing Status_Play adds neither text nor a leading
  // blank.
  auto add = [&line](const std::u16string& piece) {
    if (piece.empty()) return;
    if (!line.empty()) line += u' ';
    line += piece;
  };
  auto text = [&translate](std::u16string_view key) { return translate(key, key); };

  add(translate(u"Status_Play", u""));
  if (random && count > 1) {
    add(text(u"Status_Random"));
  } else {
    if (repeat) add(text(u"Status_Repeat"));
    add(decimal(static_cast<std::int64_t>(current_index) + 1));
  }
  add(text(u"Status_From"));
  add(decimal(count));
  return line;
}

}  // namespace player
