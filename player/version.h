#pragma once
// The program's version, in the one place it is written: --version prints it, the About
// form shows it, and every skin made for this program carries it in its id.
#include <string_view>

#define TUNEWELL_VERSION "1.00"

namespace player {

// What a skin's version test compares (check_version).
inline constexpr std::u16string_view application_id = u"Tunewell_" TUNEWELL_VERSION;
// The product line of the About form.
inline constexpr std::u16string_view product_text = u"Tunewell " TUNEWELL_VERSION;

}  // namespace player
