/*
 * Reads a skin source file, insists that it is UTF-8, and runs Parser over it with pugixml to fill
 * a ParsedSource: the skinner::SkinModel and the picture files that go with it. Parsing takes two
 * passes over the children of <skin>. The first pass declares sizes, pictures and fonts, recording
 * each name's index and each picture's size in the parser's own tables. The second pass builds
 * kinds and forms, whose property elements look those names up, so a property may name a picture
 * declared further down. Every check stops at the first error, which fail turns into "path:line:
 * reason"; the line comes from the table of line starts built in the constructor.
 */
#include "tools/skin/skin_source_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include <pugixml.hpp>

#include "foundation/text.h"
#include "platform/font/font_face.h"
#include "skinner/graphics/font_rep.h"
#include "skinner/graphics/picture_files.h"
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/skin_blob_writer.h"

namespace skintool {
namespace {

using skinner::SkinPropertySet;

// The only values the auto attribute of a <control> may take.
const char* const auto_types[] = {"Auto.Button", "Auto.Frame", "Auto.Picture", "Auto.Panel"};

// A name or value as a message quotes it (at most 80 characters).
std::string shown(std::u16string_view s) { return skinner::message_excerpt(s); }
std::string shown(std::string_view utf8) { return skinner::message_excerpt(utf8); }
std::u16string wide(std::string_view utf8) { return liba::utf8_to_utf16(utf8); }

// A picture region as written in a source: "x1 y1 x2 y2".
using Rectangle = std::array<std::uint16_t, 4>;

// Prints the four numbers with single spaces between them, so a message shows {1, 2, 30, 40} as "1
// 2 30 40".
std::string text_of(const Rectangle& r) {
  return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " + std::to_string(r[3]);
}

// Accepts a leading '+', which from_chars refuses, and parses as a 64-bit value before checking
// T's range. For std::int16_t, "+5" gives 5, "70000" fails, and "", "+" or "5x" fail. For an
// unsigned T, "-1" parses but falls below the minimum.
template <class T>
bool parse_number(std::string_view text, T& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  out = static_cast<T>(v);
  return true;
}

// Every check returns false after recording the first error; callers return at once.
class Parser {
 public:
  Parser(const std::string& path, const std::string& text) : path_(path), text_(text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') line_starts_.push_back(i + 1);
  }

  const std::string& error() const { return error_; }

  bool run(ParsedSource& out) {
    pugi::xml_document doc;
    // Parsed in place as UTF-8; parse_default drops text that is only whitespace, so the text
    // checks below catch only text that is not blank.
    pugi::xml_parse_result result = doc.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    // A syntax error is reported at the line holding the parser's error offset.
    if (!result) return fail(line_of(result.offset), std::string("not well-formed XML: ") + result.description());
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "skin") return fail(line(root), "the root element must be <skin>");
    // Non-blank text at the top level of the document, beside <skin>, is refused.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
      if (is_text(n)) return fail(line(n), "text outside <skin>");

    skinner::SkinModel& m = out.model;
    // A missing app or devices attribute reads as an empty value, which both checks accept.
    if (!allow(root, {"app", "devices"})) return false;
    m.app_id = wide(root.attribute("app").value());
    // The limit is one unit below header_string_units, as the messages say.
    if (m.app_id.size() >= skinner::blob::header_string_units)
      return fail(line(root), "the application id is longer than 31 characters");
    m.devices = wide(root.attribute("devices").value());
    if (m.devices.size() >= skinner::blob::header_string_units)
      return fail(line(root), "devices is longer than 31 characters");
    // Only P and S may appear; an empty devices passes.
    for (char16_t c : m.devices)
      if (c != u'P' && c != u'S') return fail(line(root), "devices may hold only the letters P and S");

    // Declarations first, so that properties may name pictures and fonts declared later.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
      // The first pass refuses stray text, so the second pass only skips non-elements.
      if (is_text(n)) return fail(line(n), "unexpected text in <skin>");
      if (n.type() != pugi::node_element) continue;
      const std::string_view name = n.name();
      if (name == "size") {
        if (!declare_size(n, m)) return false;
      } else if (name == "picture") {
        if (!declare_picture(n, m, out.files)) return false;
      } else if (name == "font") {
        if (!declare_font(n, m)) return false;
      } else if (name != "kind" && name != "form") {
        return fail(line(n), "unknown element <" + shown(name) + "> in <skin>");
      }
    }

    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      const std::string_view name = n.name();
      if (name == "kind") {
        std::u16string kind;
        if (!allow(n, {"name"}) || !node_name(n, kind)) return false;
        // try_emplace leaves an existing kind alone, so a second kind of the same name is refused.
        auto [it, added] = m.kinds.try_emplace(kind);
        if (!added) return fail(line(n), "kind {" + shown(kind) + "} is defined twice");
        it->second.place = {line(n)};
        if (!properties(n, it->second.properties)) return false;
      } else if (name == "form") {
        std::u16string form_name;
        if (!allow(n, {"name"}) || !node_name(n, form_name)) return false;
        auto [it, added] = m.forms.try_emplace(form_name);
        if (!added) return fail(line(n), "form {" + shown(form_name) + "} is defined twice");
        if (!form(n, it->second)) return false;
      }
    }
    // A skin needs at least one <form>.
    if (m.forms.empty()) return fail(line(root), "the skin has no <form>");
    return true;
  }

 private:
  bool fail(int at, std::string reason) {
    // A line of 0 leaves out the ":line" part: "a.xml:12: reason" against "a.xml: reason".
    error_ = path_ + (at > 0 ? ":" + std::to_string(at) : std::string()) + ": " + reason;
    return false;
  }

  static bool is_text(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

  bool declare_size(pugi::xml_node n, skinner::SkinModel& m) {
    skinner::SkinSizeEntry size;
    if (!allow(n, {"width", "height"}) || !int_attribute(n, "width", size.width) || !int_attribute(n, "height", size.height))
      return false;
    // At most size_entry_count sizes; reaching that count refuses the next one.
    if (m.sizes.size() == skinner::blob::size_entry_count) return fail(line(n), "more than 32 <size> elements");
    m.sizes.push_back(size);
    return true;
  }

  bool declare_picture(pugi::xml_node n, skinner::SkinModel& m, std::vector<PictureFile>& files) {
    std::u16string picture;
    if (!allow(n, {"name"}) || !required(n, "name", picture)) return false;
    // The name becomes part of file names: the loader's own rule keeps it inside the skin's
    // folder, so a name it would refuse is refused here.
    if (const std::u16string problem = skinner::picture_name_problem(picture); !problem.empty())
      return fail(line(n), "picture name {" + shown(picture) + "} must be a plain file base name (" +
                               liba::utf16_to_utf8(problem) + ")");
    // A picture's index is its position in m.pictures, and picture_sizes_ is pushed at the same
    // index. A failure below stops the whole parse, so the two never go out of step.
    if (!picture_index_.emplace(picture, static_cast<std::uint32_t>(m.pictures.size())).second)
      return fail(line(n), "picture {" + shown(picture) + "} is declared twice");
    m.pictures.push_back(picture);
    SourcePicture found;
    std::string reason;
    // Picture files are looked for in the folder of the source file; a bare file name gives an
    // empty folder.
    if (!find_source_picture(std::filesystem::path(path_).parent_path(), liba::utf16_to_utf8(picture), found, reason))
      return fail(line(n), reason);
    picture_sizes_.push_back({found.width, found.height});
    for (PictureFile& file : found.files)
      // "a_1.gif" is the mask of picture "a" and the image of picture "a_1": packed once.
      if (file_names_.insert(file.name).second) files.push_back(std::move(file));
    return true;
  }

  bool declare_font(pugi::xml_node n, skinner::SkinModel& m) {
    std::u16string handle;
    if (!allow(n, {"name", "description"}) || !required(n, "name", handle)) return false;
    // Only the attribute's presence is checked here; an empty description then fails in
    // check_font.
    if (!n.attribute("description")) return fail(line(n), "<font> needs a description attribute");
    // A font's index is its position in m.fonts, which is what font properties store.
    if (!font_index_.emplace(handle, static_cast<std::uint32_t>(m.fonts.size())).second)
      return fail(line(n), "font {" + shown(handle) + "} is declared twice");
    const std::u16string description = wide(n.attribute("description").value());
    if (!check_font(n, handle, description)) return false;
    m.fonts.push_back(description);
    return true;
  }

  // The program parses the description when it makes the font; one it cannot parse or
  // create draws no text at all.
  bool check_font(pugi::xml_node n, const std::u16string& handle, const std::u16string& description) {
    const std::string font = "font {" + shown(handle) + "}: ";
    const std::optional<skinner::FontDescription> d = skinner::parse_font_description(description);
    if (!d)
      return fail(line(n), font + "description=\"" + shown(description) +
                               "\" must be the height in points, bold, italic and underline as whole numbers, then "
                               "the face name (as \"9 1 0 0 Tahoma\")");
    // The face is what follows the fourth number and the whitespace after it; the program
    // keeps only as much of it as its face name field holds.
    auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    // Skips four whitespace-separated words, then the whitespace after them: "9 1 0 0 Tahoma Bold"
    // leaves the face "Tahoma Bold".
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
      while (at < description.size() && space(description[at])) ++at;
      while (at < description.size() && !space(description[at])) ++at;
    }
    while (at < description.size() && space(description[at])) ++at;
    const std::u16string_view face = std::u16string_view(description).substr(at);
    // The face may not be longer than the description's face field, whose size is the limit named
    // in the message.
    if (face.size() > d->face.size())
      return fail(line(n), font + "the face name {" + shown(face) + "} is longer than " +
                               std::to_string(d->face.size()) + " characters");
    // The height is taken at scale 1, and its magnitude is compared with both signs so that a
    // negative result is limited too.
    const std::int64_t pixels = skinner::font_pixel_height(d->points, 1);
    if (pixels > platform::font::FontFace::max_pixel_height || -pixels > platform::font::FontFace::max_pixel_height)
      return fail(line(n), font + "a height of " + std::to_string(d->points) + " points is more than " +
                               std::to_string(platform::font::FontFace::max_pixel_height) +
                               " pixels, more than the program draws");
    return true;
  }

  // Children other than <control> are the form's own properties; control names must be unique
  // within one form.
  bool form(pugi::xml_node n, skinner::SkinForm& form) {
    form.place = {line(n)};
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (is_text(c)) return fail(line(n), "unexpected text in <form>");
      if (c.type() != pugi::node_element) continue;
      if (std::string_view(c.name()) != "control") {
        if (!property(c, form.properties, "form")) return false;
        continue;
      }
      std::u16string control;
      if (!allow(c, {"name", "auto"}) || !node_name(c, control)) return false;
      auto [it, added] = form.controls.try_emplace(control);
      if (!added) return fail(line(c), "control {" + shown(control) + "} is defined twice in this form");
      it->second.place = {line(c)};
      if (pugi::xml_attribute a = c.attribute("auto")) {
        const std::string_view type = a.value();
        if (std::find(std::begin(auto_types), std::end(auto_types), type) == std::end(auto_types))
          return fail(line(c), "auto must be Auto.Button, Auto.Frame, Auto.Picture or Auto.Panel, not {" +
                                   shown(type) + "}");
        // Auto controls are also listed in document order, besides their entry in the control map.
        form.auto_controls.push_back({control, wide(type), {line(c)}});
      }
      if (!properties(c, it->second.properties)) return false;
    }
    return true;
  }

  // Text inside the node is refused; comments and other non-elements are skipped.
  bool properties(pugi::xml_node n, SkinPropertySet& p) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (is_text(c)) return fail(line(n), "unexpected text in <" + std::string(n.name()) + ">");
      if (c.type() == pugi::node_element && !property(c, p, n.name())) return false;
    }
    return true;
  }

  // Each property table holds one value per key. The same key may appear in different tables, so
  // <int key="a"> and <color key="a"> can share a node.
  template <class Map, class Value>
  bool put(pugi::xml_node n, Map& table, const std::u16string& key, Value value) {
    auto [it, added] = table.try_emplace(key);
    if (!added) return fail(line(n), "key {" + shown(key) + "} has two <" + n.name() + "> values in one node");
    it->second.value = std::move(value);
    it->second.place = {line(n)};
    return true;
  }

  // Chooses the check by the element's name; parent is used only in messages.
  bool property(pugi::xml_node n, SkinPropertySet& p, const char* parent) {
    const std::string_view type = n.name();
    std::u16string key;
    auto key_of = [&] { return required(n, "key", key) && check_name(n, key, "key"); };
    if (type == "int") {
      std::int32_t value = 0;
      return allow(n, {"key", "value"}) && key_of() && int_attribute(n, "value", value) && put(n, p.integers, key, value);
    }
    if (type == "point") {
      std::int16_t x = 0, y = 0;
      return allow(n, {"key", "x", "y"}) && key_of() && int_attribute(n, "x", x) && int_attribute(n, "y", y) &&
             put(n, p.points, key, std::pair{x, y});
    }
    if (type == "color") {
      skinner::Color value;
      return allow(n, {"key", "value"}) && key_of() && color(n, value) && put(n, p.colors, key, value);
    }
    if (type == "string") {
      if (!allow(n, {"key", "value"}) || !key_of()) return false;
      // Unlike required, this accepts an empty value, so an empty string is a valid property.
      if (!n.attribute("value")) return fail(line(n), "<string> needs a value attribute");
      return put(n, p.strings, key, wide(n.attribute("value").value()));
    }
    // picture_property checks its own attributes and key.
    if (type == "picture") return picture_property(n, p);
    if (type == "font") {
      std::u16string handle;
      if (!allow(n, {"key", "font"}) || !key_of() || !required(n, "font", handle)) return false;
      auto found = font_index_.find(handle);
      if (found == font_index_.end()) return fail(line(n), "font {" + shown(handle) + "} is not declared");
      return put(n, p.fonts, key, found->second);
    }
    if (type == "control")
      return fail(line(n), std::string("<control> may appear only in a <form>, not in a <") + parent + ">");
    return fail(line(n), "unknown element <" + shown(type) + "> in a <" + parent + ">");
  }

  bool picture_property(pugi::xml_node n, SkinPropertySet& p) {
    std::u16string key, picture;
    if (!allow(n, {"key", "picture", "rect", "inner", "fill"}) || !required(n, "key", key) ||
        !check_name(n, key, "key") || !required(n, "picture", picture))
      return false;
    auto found = picture_index_.find(picture);
    if (found == picture_index_.end()) return fail(line(n), "picture {" + shown(picture) + "} is not declared");
    // Only indices 0 to 255 are allowed: the 257th picture declared, index 256, is refused.
    if (found->second > 255)
      return fail(line(n), "picture {" + shown(picture) + "} is number " + std::to_string(found->second) +
                               " in the list; a property can name only the first 256 pictures");
    Rectangle outer{}, inner{};
    if (!rectangle(n, "rect", outer)) return false;
    // Without inner, the inner rectangle is the outer one.
    inner = outer;
    if (n.attribute("inner") && !rectangle(n, "inner", inner)) return false;
    if (!check_region(n, picture, picture_sizes_[found->second], outer, inner)) return false;
    // fill defaults to tile.
    const std::string_view fill = n.attribute("fill") ? n.attribute("fill").value() : "tile";
    if (fill != "tile" && fill != "stretch") return fail(line(n), "fill must be tile or stretch");
    skinner::SkinPictureRef ref;
    ref.picture = found->second;
    // Stored as the outer top-left corner, the four inner numbers, then the outer bottom-right
    // corner.
    ref.points = {outer[0], outer[1], inner[0], inner[1], inner[2], inner[3], outer[2], outer[3]};
    ref.fill = fill == "stretch" ? 1 : 0;
    return put(n, p.pictures, key, ref);
  }

  // The region's corners in order, the inner rectangle inside the outer one, and the
  // outer one inside the picture at scale 1 (the loader multiplies all by the scale).
  bool check_region(pugi::xml_node n, const std::u16string& picture, std::pair<int, int> size, const Rectangle& outer,
                    const Rectangle& inner) {
    const std::string rect = "rect=\"" + text_of(outer) + "\"";
    const std::string in = "inner=\"" + text_of(inner) + "\"";
    // rect "10 10 5 20" is inverted, because its x2 of 5 is less than its x1 of 10.
    if (outer[0] > outer[2] || outer[1] > outer[3])
      return fail(line(n), rect + " is inverted: its second corner lies left of or above its first");
    if (inner[0] > inner[2] || inner[1] > inner[3])
      return fail(line(n), in + " is inverted: its second corner lies left of or above its first");
    if (inner[0] < outer[0] || inner[1] < outer[1] || inner[2] > outer[2] || inner[3] > outer[3])
      return fail(line(n), in + " does not lie inside " + rect);
    // Only the right and bottom edges are compared with the size: for a 100 x 50 picture, "0 0 100
    // 50" passes and "0 0 101 50" fails.
    if (outer[2] > size.first || outer[3] > size.second)
      return fail(line(n), rect + " reaches beyond picture {" + shown(picture) + "}, which is " +
                               std::to_string(size.first) + " x " + std::to_string(size.second) + " pixels");
    return true;
  }

  bool node_name(pugi::xml_node n, std::u16string& name) { return required(n, "name", name) && check_name(n, name, "name"); }

  // Names longer than max_name_units are refused, the limit the message calls 255 characters.
  bool check_name(pugi::xml_node n, const std::u16string& name, const char* what) {
    if (name.size() > skinner::blob::max_name_units)
      return fail(line(n), std::string(what) + " {" + shown(name) + "} is longer than 255 characters");
    return true;
  }

  // A missing attribute and an empty one get different messages; both fail.
  bool required(pugi::xml_node n, const char* attribute, std::u16string& value) {
    pugi::xml_attribute a = n.attribute(attribute);
    if (!a) return fail(line(n), "<" + std::string(n.name()) + "> needs a " + attribute + " attribute");
    value = wide(a.value());
    if (value.empty()) return fail(line(n), "<" + std::string(n.name()) + "> has an empty " + attribute);
    return true;
  }

  // Checks only that each attribute is one of names; presence is checked elsewhere.
  bool allow(pugi::xml_node n, std::initializer_list<std::string_view> names) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (std::find(names.begin(), names.end(), std::string_view(a.name())) == names.end())
        return fail(line(n), "unknown attribute " + shown(std::string_view(a.name())) + " on <" + n.name() + ">");
    return true;
  }

  // The message gives T's full range, for std::int16_t "-32768 to 32767".
  template <class T>
  bool int_attribute(pugi::xml_node n, const char* attribute, T& value) {
    pugi::xml_attribute a = n.attribute(attribute);
    if (!a) return fail(line(n), "<" + std::string(n.name()) + "> needs a " + attribute + " attribute");
    if (!parse_number(a.value(), value))
      return fail(line(n), std::string(attribute) + "=\"" + shown(std::string_view(a.value())) +
                               "\" is not a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                               std::to_string(std::numeric_limits<T>::max()));
    return true;
  }

  // Splits the value on whitespace: "1 2 3" fails for having only three numbers, and "1 2 3 4 5"
  // fails because count is reset to 0 at the fifth.
  bool rectangle(pugi::xml_node n, const char* attribute, Rectangle& r) {
    pugi::xml_attribute a = n.attribute(attribute);
    // The message names <picture> because only picture properties call this.
    if (!a) return fail(line(n), "<picture> needs a " + std::string(attribute) + " attribute");
    std::istringstream in(a.value());
    std::string word;
    std::size_t count = 0;
    while (in >> word) {
      if (count == 4 || !parse_number(word, r[count])) {
        count = 0;  // a fifth number or a bad one
        break;
      }
      ++count;
    }
    if (count != 4)
      return fail(line(n), std::string(attribute) + "=\"" + shown(std::string_view(a.value())) +
                               "\" must be four whole numbers from 0 to 65535");
    return true;
  }

  // Each two-digit pair is parsed in base 16 into bytes[i / 2], with i of 1, 3, 5, 7 giving bytes
  // 0 to 3. For #RRGGBB the fourth byte stays 0. A missing value attribute reads as empty and
  // fails.
  bool color(pugi::xml_node n, skinner::Color& c) {
    const std::string_view v = n.attribute("value").value();
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    bool ok = (v.size() == 7 || v.size() == 9) && v[0] == '#';
    for (std::size_t i = 1; ok && i < v.size(); i += 2) {
      auto [end, ec] = std::from_chars(v.data() + i, v.data() + i + 2, bytes[i / 2], 16);
      ok = ec == std::errc() && end == v.data() + i + 2;
    }
    if (!ok) return fail(line(n), "color value=\"" + shown(v) + "\" must be #RRGGBB or #RRGGBBAA");
    c = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
  }

  int line_of(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    return static_cast<int>(std::upper_bound(line_starts_.begin(), line_starts_.end(), static_cast<std::size_t>(offset)) -
                            line_starts_.begin()) + 1;
  }
  int line(pugi::xml_node n) const { return line_of(n.offset_debug()); }

  // Held by reference, so the strings passed in must outlive the Parser, as the locals in
  // parse_skin_source do.
  const std::string& path_;
  const std::string& text_;
  std::string error_;
  std::vector<std::size_t> line_starts_;
  // Maps a picture's name to its index in m.pictures; that index also selects its entry in
  // picture_sizes_.
  std::map<std::u16string, std::uint32_t> picture_index_;
  std::vector<std::pair<int, int>> picture_sizes_;  // per declared picture, at scale 1
  std::map<std::u16string, std::uint32_t> font_index_;
  std::set<std::string> file_names_;
};

}  // namespace

// Reads the whole file in binary and rejects invalid UTF-8 before the XML is parsed.
bool parse_skin_source(const std::string& path, ParsedSource& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (!liba::is_valid_utf8(text)) {
    error = path + ": is not UTF-8 text";
    return false;
  }
  Parser parser(path, text);
  // On failure error holds the parser's one message, formatted by fail.
  if (!parser.run(out)) {
    error = parser.error();
    return false;
  }
  return true;
}

}  // namespace skintool
