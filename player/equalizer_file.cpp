/*
 * Loads Equalizer.xml from the user folder, or from the program folder when that gives an empty
 * document, and reads its three reals over the defaults of EqualizerValues.
 */
#include "player/equalizer_file.h"

#include "foundation/paths.h"
#include "foundation/xml.h"

namespace player {

namespace {

constexpr std::u16string_view file_name = u"Equalizer.xml";

// value changes only when the attribute parses and is above 0. For example, Frequency="0" or "-5"
// keeps 80.
void read_positive(const os::XmlNode& node, std::u16string_view name, double& value) {
  double read = value;
  if (os::get_real_attr(node, name, read) && read > 0.0) value = read;
}

}  // namespace

EqualizerValues read_equalizer_values(std::u16string_view user_folder, std::u16string_view program_folder) {
  os::XmlNode document = os::load_document(os::path_join(user_folder, file_name));
  if (document.empty()) document = os::load_document(os::path_join(program_folder, file_name));

  EqualizerValues values;
  const os::XmlNode equalizer = os::child(document, u"Equalizer");
  read_positive(equalizer, u"Frequency", values.frequency);
  read_positive(equalizer, u"Width", values.width);
  // Amplitude is not checked for sign, so a negative gain is kept as read.
  os::get_real_attr(equalizer, u"Amplitude", values.amplitude);
  return values;
}

}  // namespace player
