/*
 * Parses a skin's alignment words by exact comparison. Unknown text, lowercase forms included,
 * returns the caller's current value, so a bad entry keeps the previous alignment.
 */
#include "skinner/controls/alignment.h"

namespace skinner {

HAlignment horizontal_alignment_from_text(std::u16string_view text, HAlignment current) {
  if (text == u"LEFT") return HAlignment::left;
  if (text == u"CENTER") return HAlignment::center;
  if (text == u"RIGHT") return HAlignment::right;
  return current;
}

VAlignment vertical_alignment_from_text(std::u16string_view text, VAlignment current) {
  if (text == u"TOP") return VAlignment::top;
  if (text == u"VCENTER") return VAlignment::vcenter;
  if (text == u"BOTTOM") return VAlignment::bottom;
  return current;
}

}  // namespace skinner
