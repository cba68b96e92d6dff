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
#include "skinner/skin/skin_blob.h"

namespace skintool {
namespace {

using skinner::SkinPropertySet;

const char* const auto_types[] = {"Auto.Button", "Auto.Frame", "Auto.Picture", "Auto.Panel"};
// Magnification suffixes, then mask suffixes, as the picture loader forms its names.
const char* const size_suffixes[] = {"", "_x2", "_x3", "_x4"};
const char* const mask_suffixes[] = {"", "_1", "_8"};
const char* const picture_extensions[] = {".gif", ".bmp", ".png", ".jpg"};

std::string narrow(std::u16string_view s) { return liba::utf16_to_utf8(s); }
std::u16string wide(std::string_view utf8) { return liba::utf8_to_utf16(utf8); }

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
    pugi::xml_parse_result result = doc.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) return fail(line_of(result.offset), std::string("not well-formed XML: ") + result.description());
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "skin") return fail(line(root), "the root element must be <skin>");
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
      if (is_text(n)) return fail(line(n), "text outside <skin>");

    skinner::SkinModel& m = out.model;
    if (!allow(root, {"app", "devices"})) return false;
    m.app_id = wide(root.attribute("app").value());
    if (m.app_id.size() >= skinner::blob::header_string_units)
      return fail(line(root), "the application id is longer than 31 characters");
    m.devices = wide(root.attribute("devices").value());
    if (m.devices.size() >= skinner::blob::header_string_units)
      return fail(line(root), "devices is longer than 31 characters");
    for (char16_t c : m.devices)
      if (c != u'P' && c != u'S') return fail(line(root), "devices may hold only the letters P and S");

    // Declarations first, so that properties may name pictures and fonts declared later.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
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
        return fail(line(n), "unknown element <" + std::string(name) + "> in <skin>");
      }
    }

    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      const std::string_view name = n.name();
      if (name == "kind") {
        std::u16string kind;
        if (!allow(n, {"name"}) || !node_name(n, kind)) return false;
        auto [it, added] = m.kinds.try_emplace(kind);
        if (!added) return fail(line(n), "kind {" + narrow(kind) + "} is defined twice");
        it->second.place = {line(n)};
        if (!properties(n, it->second.properties)) return false;
      } else if (name == "form") {
        std::u16string form_name;
        if (!allow(n, {"name"}) || !node_name(n, form_name)) return false;
        auto [it, added] = m.forms.try_emplace(form_name);
        if (!added) return fail(line(n), "form {" + narrow(form_name) + "} is defined twice");
        if (!form(n, it->second)) return false;
      }
    }
    if (m.forms.empty()) return fail(line(root), "the skin has no <form>");
    return true;
  }

 private:
  bool fail(int at, std::string reason) {
    error_ = path_ + (at > 0 ? ":" + std::to_string(at) : std::string()) + ": " + reason;
    return false;
  }

  static bool is_text(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

  bool declare_size(pugi::xml_node n, skinner::SkinModel& m) {
    skinner::SkinSizeEntry size;
    if (!allow(n, {"width", "height"}) || !int_attribute(n, "width", size.width) || !int_attribute(n, "height", size.height))
      return false;
    if (m.sizes.size() == skinner::blob::size_entry_count) return fail(line(n), "more than 32 <size> elements");
    m.sizes.push_back(size);
    return true;
  }

  bool declare_picture(pugi::xml_node n, skinner::SkinModel& m, std::vector<PictureFile>& files) {
    std::u16string picture;
    if (!allow(n, {"name"}) || !required(n, "name", picture)) return false;
    // The name becomes part of file names: it must not lead out of the source folder.
    if (picture.find_first_of(u"/\\") != std::u16string::npos || picture == u"." || picture == u"..")
      return fail(line(n), "picture name {" + narrow(picture) + "} must be a plain file base name");
    if (!picture_index_.emplace(picture, static_cast<std::uint32_t>(m.pictures.size())).second)
      return fail(line(n), "picture {" + narrow(picture) + "} is declared twice");
    m.pictures.push_back(picture);
    return find_picture_files(picture, line(n), files);
  }

  bool declare_font(pugi::xml_node n, skinner::SkinModel& m) {
    std::u16string handle;
    if (!allow(n, {"name", "description"}) || !required(n, "name", handle)) return false;
    if (!n.attribute("description")) return fail(line(n), "<font> needs a description attribute");
    if (!font_index_.emplace(handle, static_cast<std::uint32_t>(m.fonts.size())).second)
      return fail(line(n), "font {" + narrow(handle) + "} is declared twice");
    m.fonts.push_back(wide(n.attribute("description").value()));
    return true;
  }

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
      if (!added) return fail(line(c), "control {" + narrow(control) + "} is defined twice in this form");
      it->second.place = {line(c)};
      if (pugi::xml_attribute a = c.attribute("auto")) {
        const std::string_view type = a.value();
        if (std::find(std::begin(auto_types), std::end(auto_types), type) == std::end(auto_types))
          return fail(line(c), "auto must be Auto.Button, Auto.Frame, Auto.Picture or Auto.Panel, not {" +
                                   std::string(type) + "}");
        form.auto_controls.push_back({control, wide(type), {line(c)}});
      }
      if (!properties(c, it->second.properties)) return false;
    }
    return true;
  }

  bool properties(pugi::xml_node n, SkinPropertySet& p) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (is_text(c)) return fail(line(n), "unexpected text in <" + std::string(n.name()) + ">");
      if (c.type() == pugi::node_element && !property(c, p, n.name())) return false;
    }
    return true;
  }

  template <class Map, class Value>
  bool put(pugi::xml_node n, Map& table, const std::u16string& key, Value value) {
    auto [it, added] = table.try_emplace(key);
    if (!added) return fail(line(n), "key {" + narrow(key) + "} has two <" + n.name() + "> values in one node");
    it->second.value = std::move(value);
    it->second.place = {line(n)};
    return true;
  }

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
      if (!n.attribute("value")) return fail(line(n), "<string> needs a value attribute");
      return put(n, p.strings, key, wide(n.attribute("value").value()));
    }
    if (type == "picture") return picture_property(n, p);
    if (type == "font") {
      std::u16string handle;
      if (!allow(n, {"key", "font"}) || !key_of() || !required(n, "font", handle)) return false;
      auto found = font_index_.find(handle);
      if (found == font_index_.end()) return fail(line(n), "font {" + narrow(handle) + "} is not declared");
      return put(n, p.fonts, key, found->second);
    }
    if (type == "control")
      return fail(line(n), std::string("<control> may appear only in a <form>, not in a <") + parent + ">");
    return fail(line(n), "unknown element <" + std::string(type) + "> in a <" + parent + ">");
  }

  bool picture_property(pugi::xml_node n, SkinPropertySet& p) {
    std::u16string key, picture;
    if (!allow(n, {"key", "picture", "rect", "inner", "fill"}) || !required(n, "key", key) ||
        !check_name(n, key, "key") || !required(n, "picture", picture))
      return false;
    auto found = picture_index_.find(picture);
    if (found == picture_index_.end()) return fail(line(n), "picture {" + narrow(picture) + "} is not declared");
    if (found->second > 255)
      return fail(line(n), "picture {" + narrow(picture) + "} is number " + std::to_string(found->second) +
                               " in the list; a property can name only the first 256 pictures");
    std::array<std::uint16_t, 4> outer{}, inner{};
    if (!rectangle(n, "rect", outer)) return false;
    inner = outer;
    if (n.attribute("inner") && !rectangle(n, "inner", inner)) return false;
    const std::string_view fill = n.attribute("fill") ? n.attribute("fill").value() : "tile";
    if (fill != "tile" && fill != "stretch") return fail(line(n), "fill must be tile or stretch");
    skinner::SkinPictureRef ref;
    ref.picture = found->second;
    ref.points = {outer[0], outer[1], inner[0], inner[1], inner[2], inner[3], outer[2], outer[3]};
    ref.fill = fill == "stretch" ? 1 : 0;
    return put(n, p.pictures, key, ref);
  }

  bool find_picture_files(const std::u16string& picture, int at, std::vector<PictureFile>& files) {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    const std::string base = narrow(picture);
    bool any = false;
    for (const char* size : size_suffixes)
      for (const char* mask : mask_suffixes)
        for (const char* extension : picture_extensions) {
          const std::string name = base + size + mask + extension;
          const std::filesystem::path file = folder / name;
          std::error_code ec;
          if (!std::filesystem::is_regular_file(file, ec)) continue;
          any = true;
          // "a_1.gif" is the mask of picture "a" and the colour of picture "a_1": once.
          if (!file_names_.insert(name).second) continue;
          const std::string_view ext = extension;
          files.push_back({name, file.string(), ext == ".gif" || ext == ".bmp"});
        }
    if (!any)
      return fail(at, "picture {" + base + "} has no file: none of " + base + ".gif, .bmp, .png or .jpg (or their " +
                          "_1, _8 and _x2 to _x4 forms) is in " + (folder.empty() ? std::string(".") : folder.string()));
    return true;
  }

  bool node_name(pugi::xml_node n, std::u16string& name) { return required(n, "name", name) && check_name(n, name, "name"); }

  bool check_name(pugi::xml_node n, const std::u16string& name, const char* what) {
    if (name.size() > skinner::blob::max_name_units)
      return fail(line(n), std::string(what) + " {" + narrow(name) + "} is longer than 255 characters");
    return true;
  }

  bool required(pugi::xml_node n, const char* attribute, std::u16string& value) {
    pugi::xml_attribute a = n.attribute(attribute);
    if (!a) return fail(line(n), "<" + std::string(n.name()) + "> needs a " + attribute + " attribute");
    value = wide(a.value());
    if (value.empty()) return fail(line(n), "<" + std::string(n.name()) + "> has an empty " + attribute);
    return true;
  }

  bool allow(pugi::xml_node n, std::initializer_list<std::string_view> names) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (std::find(names.begin(), names.end(), std::string_view(a.name())) == names.end())
        return fail(line(n), "unknown attribute " + std::string(a.name()) + " on <" + n.name() + ">");
    return true;
  }

  template <class T>
  bool int_attribute(pugi::xml_node n, const char* attribute, T& value) {
    pugi::xml_attribute a = n.attribute(attribute);
    if (!a) return fail(line(n), "<" + std::string(n.name()) + "> needs a " + attribute + " attribute");
    if (!parse_number(a.value(), value))
      return fail(line(n), std::string(attribute) + "=\"" + a.value() + "\" is not a whole number from " +
                               std::to_string(std::numeric_limits<T>::min()) + " to " +
                               std::to_string(std::numeric_limits<T>::max()));
    return true;
  }

  bool rectangle(pugi::xml_node n, const char* attribute, std::array<std::uint16_t, 4>& r) {
    pugi::xml_attribute a = n.attribute(attribute);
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
      return fail(line(n), std::string(attribute) + "=\"" + a.value() + "\" must be four whole numbers from 0 to 65535");
    return true;
  }

  bool color(pugi::xml_node n, skinner::Color& c) {
    const std::string_view v = n.attribute("value").value();
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    bool ok = (v.size() == 7 || v.size() == 9) && v[0] == '#';
    for (std::size_t i = 1; ok && i < v.size(); i += 2) {
      auto [end, ec] = std::from_chars(v.data() + i, v.data() + i + 2, bytes[i / 2], 16);
      ok = ec == std::errc() && end == v.data() + i + 2;
    }
    if (!ok) return fail(line(n), "color value=\"" + std::string(v) + "\" must be #RRGGBB or #RRGGBBAA");
    c = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
  }

  int line_of(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    return static_cast<int>(std::upper_bound(line_starts_.begin(), line_starts_.end(), static_cast<std::size_t>(offset)) -
                            line_starts_.begin()) + 1;
  }
  int line(pugi::xml_node n) const { return line_of(n.offset_debug()); }

  const std::string& path_;
  const std::string& text_;
  std::string error_;
  std::vector<std::size_t> line_starts_;
  std::map<std::u16string, std::uint32_t> picture_index_;
  std::map<std::u16string, std::uint32_t> font_index_;
  std::set<std::string> file_names_;
};

}  // namespace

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
  if (!parser.run(out)) {
    error = parser.error();
    return false;
  }
  return true;
}

}  // namespace skintool
