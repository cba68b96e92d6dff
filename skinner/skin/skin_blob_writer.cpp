/*
 * Compiles a SkinModel into the blob layout of skin_blob.h, or reports the first problem through
 * SkinWriteError. Writer::run first checks the header, then checks every key, string value and
 * reference, pooling each string that must be reached through a 16-bit offset, and then checks the
 * node names. Next it assigns every offset without writing anything: the header, the short-string
 * pool, the picture and font names, node names not already pooled, and finally node blocks for
 * kinds and for forms, each form followed by its controls. Only then does it fill a zeroed buffer,
 * so a parent can store its children's offsets. Kind, form and control trees are balanced by name
 * and kept in pre-order. message_excerpt shortens and escapes text for these messages.
 */
#include "skinner/skin/skin_blob_writer.h"

#include <limits>
#include <map>
#include <vector>

#include "foundation/text.h"
#include "platform/bytes/byte_order.h"
#include "skinner/skin/skin_blob.h"

namespace skinner {
namespace {

using namespace blob;

// A node of a search tree as it is laid out: what it holds, where it is written and where
// its children are. A form node also carries its own control tree.
struct LaidNode {
  // These point into the model, so a LaidNode is valid only while the model passed to lay_tree
  // lives.
  const std::u16string* name = nullptr;
  const SkinPropertySet* properties = nullptr;
  const SkinForm* form = nullptr;  // form nodes only
  // Kept in 64 bits so a total above 4 GiB can be detected before any offset is narrowed.
  std::uint64_t offset = 0;
  int left = -1;  // children, as indexes in the same tree; -1 for none
  int right = -1;
  std::vector<LaidNode> controls;  // form nodes only
};
// A tree in pre-order (node, left subtree, right subtree); the root comes first.
using LaidTree = std::vector<LaidNode>;

// Declared ahead of laid(), because laying out a form lays out its control tree, and lay_tree
// reaches laid() through balanced_tree.
LaidTree lay_tree(const std::map<std::u16string, SkinNode>& nodes);
LaidTree lay_tree(const std::map<std::u16string, SkinForm>& forms);

LaidNode laid(const std::u16string& name, const SkinNode& node) {
  LaidNode n;
  n.name = &name;
  n.properties = &node.properties;
  return n;
}
LaidNode laid(const std::u16string& name, const SkinForm& form) {
  LaidNode n;
  n.name = &name;
  n.properties = &form.properties;
  n.form = &form;
  n.controls = lay_tree(form.controls);
  return n;
}

// Balanced by name: the middle item of each sorted range is the range's root.
template <class Map>
LaidTree balanced_tree(const Map& map) {
  // std::map already yields keys ordered by their char16_t units, which are unsigned and put a
  // prefix first, the order compare_names describes.
  std::vector<typename Map::const_iterator> sorted;
  for (auto it = map.begin(); it != map.end(); ++it) sorted.push_back(it);
  LaidTree tree;
  auto add = [&](auto&& self, std::size_t lo, std::size_t hi) -> int {
    if (lo >= hi) return -1;
    // With five sorted names a to e, c is placed at index 0, then b, a, e, d, so the vector is in
    // pre-order with the root first.
    const std::size_t mid = lo + (hi - lo) / 2;
    const int index = static_cast<int>(tree.size());
    tree.push_back(laid(sorted[mid]->first, sorted[mid]->second));
    const int left = self(self, lo, mid);
    const int right = self(self, mid + 1, hi);
    // Written through the index, not a reference, because the recursive push_back calls may
    // reallocate the vector.
    tree[static_cast<std::size_t>(index)].left = left;
    tree[static_cast<std::size_t>(index)].right = right;
    return index;
  };
  add(add, 0, sorted.size());
  return tree;
}

LaidTree lay_tree(const std::map<std::u16string, SkinNode>& nodes) { return balanced_tree(nodes); }
LaidTree lay_tree(const std::map<std::u16string, SkinForm>& forms) { return balanced_tree(forms); }

std::string quote(std::u16string_view s) { return "{" + message_excerpt(s) + "}"; }

// Rounds up to a multiple of 4: 61 and 64 both give 64.
std::uint64_t round4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

std::size_t entry_count(const SkinPropertySet& p, Table t) {
  switch (t) {
    case Table::Integer: return p.integers.size();
    case Table::Point: return p.points.size();
    case Table::String: return p.strings.size();
    case Table::Picture: return p.pictures.size();
    case Table::Color: return p.colors.size();
    case Table::Font: return p.fonts.size();
  }
  return 0;
}

std::uint64_t entry_bytes(Table t) { return entry_size[static_cast<int>(t)]; }

// The fixed part of a node: a ControlNode, or a FormNode with its auto-control list.
std::uint64_t fixed_size(const LaidNode& n) {
  // A form with 3 auto-controls takes 68 + 3 × 4 = 80 bytes before its tables.
  return n.form ? form_node_fixed_size + auto_entry_size * std::uint64_t{n.form->auto_controls.size()} : control_node_size;
}

// Bytes of a node with its own tables, 4-aligned.
std::uint64_t block_size(const LaidNode& n) {
  // A control node with one point entry takes 60 + 6 = 66 bytes, rounded to 68.
  std::uint64_t size = fixed_size(n);
  for (int i = 0; i < table_count; ++i) {
    const auto t = static_cast<Table>(i);
    size += entry_bytes(t) * entry_count(*n.properties, t);
  }
  return round4(size);
}

class Writer {
 public:
  Writer(const SkinModel& model, SkinWriteError& error) : m_(model), error_(error) {}

  bool run(std::vector<std::uint8_t>& out) {
    if (!check_header() || !collect_short_strings() || !check_nodes()) return false;

    // Sizes first: a parent is written before its children and names their offsets.
    std::uint64_t offset = header_size;
    // The pool is a sorted map, so strings are placed in key order from byte 540. A string fails
    // if its terminator would end past 65,536, since its offset must fit in 16 bits.
    for (auto& [text, at] : short_pool_) {
      at = static_cast<std::uint32_t>(offset);
      offset += 2 * (text.size() + 1);
      if (offset > short_offset_limit)
        return fail("key or string value " + quote(text) + " would lie beyond the first 65,536 bytes of the blob",
                    short_place_[text]);
    }
    // Picture names and then font names follow back to back, the order in which the reader walks
    // this area.
    name_area_ = offset;
    for (const auto& s : m_.pictures) offset += 2 * (s.size() + 1);
    for (const auto& s : m_.fonts) offset += 2 * (s.size() + 1);
    // Node names that are not in the short pool are reached by 32-bit offsets, so they may lie
    // anywhere after the name area.
    for (auto& [text, at] : long_pool_) {
      at = offset;
      offset += 2 * (text.size() + 1);
    }
    // Node blocks hold 32-bit fields, so the first block starts on a 4-byte boundary and each
    // block_size keeps the next one aligned.
    offset = round4(offset);

    kinds_ = lay_tree(m_.kinds);
    forms_ = lay_tree(m_.forms);
    // Each tree's root is first in its vector and so gets the lowest offset of its tree.
    for (LaidNode& kind : kinds_) offset = place(kind, offset);
    for (LaidNode& form : forms_) {
      offset = place(form, offset);
      for (LaidNode& control : form.controls) offset = place(control, offset);
    }
    // Checked before any offset is cast to 32 bits in the writes below.
    if (offset > std::numeric_limits<std::uint32_t>::max()) return fail("the blob would exceed 4 GiB", {});

    // Zero-filled, so string terminators, unused entry bytes, absent design sizes and the begin
    // and end of empty tables need no writes.
    b_.assign(static_cast<std::size_t>(offset), 0);
    write_header();
    for (const auto& [text, at] : short_pool_) put_string(at, text);
    std::uint64_t at = name_area_;
    for (const auto& s : m_.pictures) at = put_string(at, s);
    for (const auto& s : m_.fonts) at = put_string(at, s);
    for (const auto& [text, where] : long_pool_) put_string(where, text);

    for (const LaidNode& kind : kinds_) write_node(kind, kinds_);
    for (const LaidNode& form : forms_) {
      write_node(form, forms_);
      const auto& autos = form.form->auto_controls;
      // Index 0 of a pre-order tree is its root.
      put32(form.offset + form_control_root, form.controls.empty() ? 0 : static_cast<std::uint32_t>(form.controls[0].offset));
      put32(form.offset + form_auto_count, static_cast<std::uint32_t>(autos.size()));
      for (std::size_t a = 0; a < autos.size(); ++a) {
        const std::uint64_t entry = form.offset + form_auto_entries + auto_entry_size * a;
        // Every auto-control name and type was added to the short pool in collect_short_strings,
        // so the lookup finds it.
        put16(entry, short_pool_.at(autos[a].name));
        put16(entry + 2, short_pool_.at(autos[a].type));
      }
      for (const LaidNode& control : form.controls) write_node(control, form.controls);
    }
    // The output is replaced only on success; on failure it is left as the caller passed it.
    out = std::move(b_);
    return true;
  }

 private:
  // Gives the node its offset; returns the offset after it.
  static std::uint64_t place(LaidNode& node, std::uint64_t offset) {
    node.offset = offset;
    return offset + block_size(node);
  }

  // Returns false so a check can be written as return fail(...).
  bool fail(std::string reason, SourcePlace place) {
    error_ = {std::move(reason), place};
    return false;
  }

  static bool has_zero(std::u16string_view s) { return s.find(u'\0') != std::u16string_view::npos; }

  bool check_header() {
    // The 32 units of a header string include its terminator, so at most 31 units fit. An inner
    // zero would end the string early when it is read back.
    if (m_.app_id.size() >= header_string_units || has_zero(m_.app_id))
      return fail("the application id " + quote(m_.app_id) + " does not fit in 31 units", {});
    if (m_.devices.size() >= header_string_units || has_zero(m_.devices))
      return fail("the device kinds " + quote(m_.devices) + " do not fit in 31 units", {});
    if (m_.sizes.size() > size_entry_count) return fail("more than 32 design sizes", {});
    // A skin with no kinds is accepted and gets a kind root of 0; the form tree must not be empty.
    if (m_.forms.empty()) return fail("the skin has no form", {});
    for (const auto& s : m_.pictures)
      if (has_zero(s)) return fail("picture name " + quote(s) + " holds a zero character", {});
    for (const auto& s : m_.fonts)
      if (has_zero(s)) return fail("font description " + quote(s) + " holds a zero character", {});
    return true;
  }

  bool check_name(std::u16string_view name, const char* what, SourcePlace place) {
    if (name.empty()) return fail(std::string("empty ") + what, place);
    // The limit that max_name_units sets for the time needed to validate ordering.
    if (name.size() > max_name_units) return fail(std::string(what) + " " + quote(name) + " is longer than 255 units", place);
    if (has_zero(name)) return fail(std::string(what) + " " + quote(name) + " holds a zero character", place);
    return true;
  }

  void add_short(const std::u16string& s, SourcePlace place) {
    short_pool_.emplace(s, 0);
    auto [it, added] = short_place_.emplace(s, place);
    if (!added && place.line != 0 && (it->second.line == 0 || place.line < it->second.line)) it->second = place;
  }

  template <class Table>
  bool add_keys(const Table& table) {
    for (const auto& [key, value] : table) {
      if (!check_name(key, "key", value.place)) return false;
      add_short(key, value.place);
    }
    return true;
  }

  bool add_properties(const SkinPropertySet& p) {
    if (!add_keys(p.integers) || !add_keys(p.points) || !add_keys(p.strings) || !add_keys(p.pictures) ||
        !add_keys(p.colors) || !add_keys(p.fonts))
      return false;
    for (const auto& [key, value] : p.strings) {
      if (has_zero(value.value)) return fail("string value " + quote(value.value) + " holds a zero character", value.place);
      add_short(value.value, value.place);
    }
    for (const auto& [key, value] : p.pictures) {
      // The index must name a declared picture and must fit the single byte of a PictureNode
      // entry.
      if (value.value.picture >= m_.pictures.size() || value.value.picture > 255)
        return fail("picture reference " + quote(key) + " names picture number " + std::to_string(value.value.picture) +
                        (value.value.picture > 255 ? ", beyond the 256 a reference can name" : ", which is not declared"),
                    value.place);
    }
    // A font reference must name a declared font; it is stored in 32 bits, so no byte limit
    // applies.
    for (const auto& [key, value] : p.fonts)
      if (value.value >= m_.fonts.size())
        return fail("font reference " + quote(key) + " names an undeclared font", value.place);
    return true;
  }

  // Visits every string that an entry reaches through a 16-bit offset: keys, string values, and
  // auto-control names and types.
  bool collect_short_strings() {
    for (const auto& [name, node] : m_.kinds)
      if (!add_properties(node.properties)) return false;
    for (const auto& [name, form] : m_.forms) {
      if (!add_properties(form.properties)) return false;
      for (const auto& [cname, control] : form.controls)
        if (!add_properties(control.properties)) return false;
      for (const auto& a : form.auto_controls) {
        if (!check_name(a.name, "auto-control name", a.place) || !check_name(a.type, "auto-control type", a.place))
          return false;
        add_short(a.name, a.place);
        add_short(a.type, a.place);
      }
    }
    return true;
  }

  void add_long(const std::u16string& name) {
    // A node name that is also a key or a string value reuses the short copy, and name_offset
    // looks in the short pool first.
    if (!short_pool_.contains(name)) long_pool_.emplace(name, 0);
  }

  bool check_nodes() {
    for (const auto& [name, node] : m_.kinds) {
      if (!check_name(name, "kind name", node.place)) return false;
      add_long(name);
    }
    for (const auto& [name, form] : m_.forms) {
      if (!check_name(name, "form name", form.place)) return false;
      add_long(name);
      for (const auto& [cname, control] : form.controls) {
        if (!check_name(cname, "control name", control.place)) return false;
        add_long(cname);
      }
    }
    return true;
  }

  std::uint32_t name_offset(const std::u16string& name) const {
    if (auto it = short_pool_.find(name); it != short_pool_.end()) return it->second;
    return static_cast<std::uint32_t>(long_pool_.at(name));
  }

  static std::uint32_t child(const LaidTree& tree, int index) {
    // A missing child, -1, is written as offset 0, which is how the blob marks no child.
    return index < 0 ? 0 : static_cast<std::uint32_t>(tree[static_cast<std::size_t>(index)].offset);
  }

  void put16(std::uint64_t at, std::uint16_t v) { platform::store_le16(b_.data() + at, v); }
  void put32(std::uint64_t at, std::uint32_t v) { platform::store_le32(b_.data() + at, v); }
  // Returns the offset after the terminator.
  std::uint64_t put_string(std::uint64_t at, std::u16string_view s) {
    for (char16_t c : s) {
      put16(at, c);
      at += 2;
    }
    // The terminator is already zero in the buffer, so it is only skipped.
    return at + 2;
  }

  void write_header() {
    for (std::uint32_t i = 0; i < 4; ++i) put16(magic_offset + 2 * i, magic[i]);
    put_string(app_id_offset, m_.app_id);
    put_string(devices_offset, m_.devices);
    // check_header already refused a skin with no forms, but the kind tree may be empty.
    put32(form_root_offset, forms_.empty() ? 0 : static_cast<std::uint32_t>(forms_[0].offset));
    put32(kind_root_offset, kinds_.empty() ? 0 : static_cast<std::uint32_t>(kinds_[0].offset));
    put32(picture_count_offset, static_cast<std::uint32_t>(m_.pictures.size()));
    put32(font_count_offset, static_cast<std::uint32_t>(m_.fonts.size()));
    put32(name_area_offset, static_cast<std::uint32_t>(name_area_));
    // Slots past the model's sizes keep their zero width and height.
    for (std::size_t i = 0; i < m_.sizes.size(); ++i) {
      put32(size_entries_offset + size_entry_bytes * i, static_cast<std::uint32_t>(m_.sizes[i].width));
      put32(size_entries_offset + size_entry_bytes * i + 4, static_cast<std::uint32_t>(m_.sizes[i].height));
    }
  }

  // The node's fixed part, then its tables in the order integers, fonts, pictures (all
  // multiples of 4 bytes, so they stay 4-aligned), points, colours, strings; each table's
  // entries in key order, each entry beginning with its key's offset.
  void write_node(const LaidNode& n, const LaidTree& tree) {
    const std::uint64_t node = n.offset;
    put32(node + node_left, child(tree, n.left));
    put32(node + node_right, child(tree, n.right));
    put32(node + node_name, name_offset(*n.name));
    std::uint64_t at = node + fixed_size(n);
    auto table = [&](Table t, const auto& entries, auto&& write_value) {
      // The begin and end stay 0 from the zero-filled buffer.
      if (entries.empty()) return;  // an empty table is 0 to 0
      put32(node + table_begin(t), static_cast<std::uint32_t>(at));
      // Map order puts entries in key order, which find_entry needs in order to bisect the table.
      for (const auto& [key, v] : entries) {
        put16(at, short_pool_.at(key));
        write_value(at, v.value);
        at += entry_bytes(t);
      }
      put32(node + table_begin(t) + 4, static_cast<std::uint32_t>(at));
    };
    const SkinPropertySet& p = *n.properties;
    table(Table::Integer, p.integers,
          [&](std::uint64_t e, std::int32_t v) { put32(e + integer_value, static_cast<std::uint32_t>(v)); });
    table(Table::Font, p.fonts, [&](std::uint64_t e, std::uint32_t v) { put32(e + font_index, v); });
    table(Table::Picture, p.pictures, [&](std::uint64_t e, const SkinPictureRef& v) {
      for (std::size_t i = 0; i < v.points.size(); ++i) put16(e + picture_points + 2 * i, v.points[i]);
      // The cast cannot truncate, because add_properties refused indexes above 255.
      b_[e + picture_index] = static_cast<std::uint8_t>(v.picture);
      b_[e + picture_fill] = v.fill;
    });
    table(Table::Point, p.points, [&](std::uint64_t e, const std::pair<std::int16_t, std::int16_t>& v) {
      put16(e + point_x, static_cast<std::uint16_t>(v.first));
      put16(e + point_x + 2, static_cast<std::uint16_t>(v.second));
    });
    table(Table::Color, p.colors, [&](std::uint64_t e, const Color& v) {
      b_[e + color_bytes] = v.red;
      b_[e + color_bytes + 1] = v.green;
      b_[e + color_bytes + 2] = v.blue;
      b_[e + color_bytes + 3] = v.extra;
    });
    table(Table::String, p.strings,
          [&](std::uint64_t e, const std::u16string& v) { put16(e + string_value, short_pool_.at(v)); });
  }

  const SkinModel& m_;
  SkinWriteError& error_;
  std::vector<std::uint8_t> b_;
  // Text to its 16-bit-range offset, filled in by run.
  std::map<std::u16string, std::uint32_t> short_pool_;
  // Where each short string first appears, used only for the 64 KiB error.
  std::map<std::u16string, SourcePlace> short_place_;
  std::map<std::u16string, std::uint64_t> long_pool_;
  std::uint64_t name_area_ = 0;
  LaidTree kinds_;
  LaidTree forms_;  // each form node holds its control tree
};

}  // namespace

bool write_skin_blob(const SkinModel& model, std::vector<std::uint8_t>& blob, SkinWriteError& error) {
  return Writer(model, error).run(blob);
}

// Cuts the text after 80 characters, counting a surrogate pair as one, and escapes control bytes.
// A 100-unit text with no pairs keeps 80 units and gains "...".
std::string message_excerpt(std::u16string_view text) {
  constexpr std::size_t limit = 80;
  std::size_t units = 0;
  for (std::size_t characters = 0; units < text.size() && characters < limit; ++characters) {
    // A surrogate pair is one character and is never cut in two.
    const bool pair = text[units] >= 0xD800 && text[units] <= 0xDBFF && units + 1 < text.size() &&
                      text[units + 1] >= 0xDC00 && text[units + 1] <= 0xDFFF;
    // A high surrogate with no low surrogate after it counts as one character on its own.
    units += pair ? 2 : 1;
  }
  // A control character would end the line or drive the terminal: it is shown escaped.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Escaping works on UTF-8 bytes. Bytes of multi-byte sequences are all 0x80 or above, so they
  // pass through unchanged.
  for (const char c : liba::utf16_to_utf8(text.substr(0, units))) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      // The byte 0x1B, for example, is shown as \x1B.
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 0xF];
    } else {
      out += c;
    }
  }
  if (units < text.size()) out += "...";
  return out;
}

std::string message_excerpt(std::string_view utf8) { return message_excerpt(liba::utf8_to_utf16(utf8)); }

}  // namespace skinner
