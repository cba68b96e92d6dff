/*
 * Turns a SkinModel into skin source XML by building a pugixml document in a fixed element order:
 * the skin root with its app and devices attributes, then sizes, pictures, fonts, kinds, and forms
 * with their controls. SourceWriter holds the model and the caller's warning list for one run.
 * Every model string passes through text, which converts UTF-16 to UTF-8 and records a lone
 * surrogate, and every property set passes through properties, which writes one keyed child
 * element per entry. What the format cannot reproduce exactly is still written, as near as
 * possible, and a warning is appended.
 */
#include "tools/skin/skin_source_writer.h"

#include <cstdio>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "foundation/text.h"
#include "skinner/skin/skin_blob_writer.h"

namespace skintool {
namespace {

using skinner::SkinModel;
using skinner::SkinPropertySet;

// Meant for a single run: both members are references, so the model and the warning vector must
// outlive the writer.
class SourceWriter {
 public:
  SourceWriter(const SkinModel& model, std::vector<std::string>& warnings) : m_(model), warnings_(warnings) {}

  std::string run() {
    pugi::xml_document doc;
    pugi::xml_node skin = doc.append_child("skin");
    // An empty app id or device list writes no attribute at all.
    if (!m_.app_id.empty()) skin.append_attribute("app") = text(m_.app_id, "the application id").c_str();
    if (!m_.devices.empty()) skin.append_attribute("devices") = text(m_.devices, "the device kinds").c_str();
    for (const auto& size : m_.sizes) {
      pugi::xml_node n = skin.append_child("size");
      n.append_attribute("width") = size.width;
      n.append_attribute("height") = size.height;
    }
    // A repeated name still gets its own picture element. Picture references are written by name
    // (see properties), so an index pointing at the second copy is read back as the first.
    std::set<std::u16string> pictures;
    for (const auto& picture : m_.pictures) {
      skin.append_child("picture").append_attribute("name") = text(picture, "a picture name").c_str();
      if (!pictures.insert(picture).second)
        warnings_.push_back("picture {" + skinner::message_excerpt(picture) +
                            "} is listed twice; references to the second are written as references to the first");
    }
    // The model's fonts carry no name, so each is named after its index (font0, font1, …), the
    // same handle that font properties use.
    for (std::size_t i = 0; i < m_.fonts.size(); ++i) {
      pugi::xml_node n = skin.append_child("font");
      n.append_attribute("name") = font_handle(static_cast<std::uint32_t>(i)).c_str();
      n.append_attribute("description") = text(m_.fonts[i], "a font description").c_str();
    }
    for (const auto& [name, kind] : m_.kinds) {
      pugi::xml_node n = skin.append_child("kind");
      n.append_attribute("name") = text(name, "a kind name").c_str();
      properties(n, kind.properties);
    }
    for (const auto& [name, form] : m_.forms) {
      pugi::xml_node n = skin.append_child("form");
      const std::string form_name = text(name, "a form name");
      n.append_attribute("name") = form_name.c_str();
      properties(n, form.properties);
      // Controls on the auto-control list come first, in list order, so that compiling
      // rebuilds the list; then the others by name.
      std::set<std::u16string> written;
      // The written set keeps each control to one element: an entry naming a missing control, or
      // one already written, is skipped with a warning and is not rebuilt on compile.
      for (const auto& entry : form.auto_controls) {
        auto control = form.controls.find(entry.name);
        if (control == form.controls.end() || !written.insert(entry.name).second) {
          warnings_.push_back("form {" + skinner::message_excerpt(name) + "}: the auto-control entry {" +
                              skinner::message_excerpt(entry.name) +
                              "} names " + (control == form.controls.end() ? "no control" : "a control already listed") +
                              "; it is left out");
          continue;
        }
        pugi::xml_node c = n.append_child("control");
        c.append_attribute("name") = text(entry.name, "a control name").c_str();
        c.append_attribute("auto") = text(entry.type, "an auto-control type").c_str();
        properties(c, control->second.properties);
      }
      // Second pass: every control not written from the auto-control list, without an auto
      // attribute.
      for (const auto& [control_name, control] : form.controls) {
        if (written.contains(control_name)) continue;
        pugi::xml_node c = n.append_child("control");
        c.append_attribute("name") = text(control_name, "a control name").c_str();
        properties(c, control.properties);
      }
    }
    std::ostringstream out;
    // Indented with two spaces per level and encoded as UTF-8.
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
  }

 private:
  // UTF-8 of the text; a lone surrogate cannot be written and becomes U+FFFD.
  std::string text(std::u16string_view s, const char* what) {
    // The scan only decides whether to warn; the conversion itself is left to utf16_to_utf8. It
    // stops at the first lone surrogate, so a text gives at most one warning. For example, 0xD800
    // followed by 'A' warns, while 0xD800 0xDC00 is a valid pair and the low half is skipped.
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char16_t c = s[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      const bool low = c >= 0xDC00 && c <= 0xDFFF;
      if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        ++i;
      } else if (high || low) {
        warnings_.push_back(std::string(what) + " holds a lone surrogate, written as U+FFFD");
        break;
      }
    }
    return liba::utf16_to_utf8(s);
  }

  // For example, index 2 gives "font2".
  static std::string font_handle(std::uint32_t index) { return "font" + std::to_string(index); }

  pugi::xml_node entry(pugi::xml_node parent, const char* type, const std::u16string& key) {
    pugi::xml_node n = parent.append_child(type);
    n.append_attribute("key") = text(key, "a key").c_str();
    return n;
  }

  static std::string rectangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d);
  }

  // Entries are written grouped by type in a fixed order: ints, points, colors, strings, pictures,
  // fonts.
  void properties(pugi::xml_node n, const SkinPropertySet& p) {
    for (const auto& [key, v] : p.integers) entry(n, "int", key).append_attribute("value") = v.value;
    for (const auto& [key, v] : p.points) {
      pugi::xml_node e = entry(n, "point", key);
      e.append_attribute("x") = v.value.first;
      e.append_attribute("y") = v.value.second;
    }
    for (const auto& [key, v] : p.colors) {
      char hex[16];
      // For example, red 255, green 128, blue 0 with extra 0 gives "#FF8000", and with extra 0x40
      // gives "#FF800040". Nine characters plus the terminator fit in hex.
      if (v.value.extra == 0)
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", v.value.red, v.value.green, v.value.blue);
      else
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X%02X", v.value.red, v.value.green, v.value.blue, v.value.extra);
      entry(n, "color", key).append_attribute("value") = hex;
    }
    for (const auto& [key, v] : p.strings) entry(n, "string", key).append_attribute("value") = text(v.value, "a string value").c_str();
    // points[0,1,6,7] hold the outer rectangle and points[2..5] the inner one. For example,
    // {0,0,4,4,28,28,32,32} gives rect "0 0 32 32" and inner "4 4 28 28". The inner rectangle is
    // written only when it differs from the outer one.
    for (const auto& [key, v] : p.pictures) {
      const auto& r = v.value;
      pugi::xml_node e = entry(n, "picture", key);
      // The picture's name is written, not its index.
      e.append_attribute("picture") = text(m_.pictures[r.picture], "a picture name").c_str();
      e.append_attribute("rect") = rectangle(r.points[0], r.points[1], r.points[6], r.points[7]).c_str();
      if (r.points[2] != r.points[0] || r.points[3] != r.points[1] || r.points[4] != r.points[6] || r.points[5] != r.points[7])
        e.append_attribute("inner") = rectangle(r.points[2], r.points[3], r.points[4], r.points[5]).c_str();
      // A fill of 0 writes no attribute. Any other value is written as stretch, with a warning
      // when it is not 1.
      if (r.fill != 0) {
        e.append_attribute("fill") = "stretch";
        if (r.fill != 1) warnings_.push_back("a picture's fill mode " + std::to_string(r.fill) + " is written as stretch (1)");
      }
    }
    for (const auto& [key, v] : p.fonts) entry(n, "font", key).append_attribute("font") = font_handle(v.value).c_str();
  }

  const SkinModel& m_;
  std::vector<std::string>& warnings_;
};

}  // namespace

std::string write_skin_source(const SkinModel& model, std::vector<std::string>& warnings) {
  return SourceWriter(model, warnings).run();
}

}  // namespace skintool
