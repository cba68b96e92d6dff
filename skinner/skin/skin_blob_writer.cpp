#include "skinner/skin/skin_blob_writer.h"

#include <limits>

#include "foundation/text.h"
#include "skinner/skin/skin_blob.h"

namespace skinner {
namespace {

using namespace blob;

// A search tree over a sorted list, balanced: each range's middle item is its root.
// Slots come out in pre-order (node, left subtree, right subtree).
struct TreeSlot {
  std::size_t item = 0;
  int left = -1;
  int right = -1;
};

int balance(std::size_t lo, std::size_t hi, std::vector<TreeSlot>& slots) {
  if (lo >= hi) return -1;
  const std::size_t mid = lo + (hi - lo) / 2;
  const int index = static_cast<int>(slots.size());
  slots.push_back({mid});
  const int left = balance(lo, mid, slots);
  const int right = balance(mid + 1, hi, slots);
  slots[index].left = left;
  slots[index].right = right;
  return index;
}

template <class Map>
std::vector<typename Map::const_iterator> sorted_items(const Map& map) {
  std::vector<typename Map::const_iterator> items;
  for (auto it = map.begin(); it != map.end(); ++it) items.push_back(it);
  return items;
}

std::string quote(std::u16string_view s) { return "{" + liba::utf16_to_utf8(s) + "}"; }

std::uint64_t round4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// Bytes of a node with its own tables, 4-aligned.
std::uint64_t block_size(const SkinPropertySet& p, std::uint64_t fixed) {
  return round4(fixed + 8 * p.integers.size() + 8 * p.fonts.size() + 20 * p.pictures.size() + 6 * p.points.size() +
                6 * p.colors.size() + 4 * p.strings.size());
}

class Writer {
 public:
  Writer(const SkinModel& model, SkinWriteError& error) : m_(model), error_(error) {}

  bool run(std::vector<std::uint8_t>& out) {
    if (!check_header() || !collect_short_strings() || !check_nodes()) return false;

    // Sizes first: a parent is written before its children and names their offsets.
    std::uint64_t offset = header_size;
    for (auto& [text, at] : short_pool_) {
      at = static_cast<std::uint32_t>(offset);
      offset += 2 * (text.size() + 1);
      if (offset > short_offset_limit)
        return fail("key or string value " + quote(text) + " would lie beyond the first 65,536 bytes of the blob",
                    short_place_[text]);
    }
    name_area_ = offset;
    for (const auto& s : m_.pictures) offset += 2 * (s.size() + 1);
    for (const auto& s : m_.fonts) offset += 2 * (s.size() + 1);
    for (auto& [text, at] : long_pool_) {
      at = offset;
      offset += 2 * (text.size() + 1);
    }
    offset = round4(offset);

    kind_items_ = sorted_items(m_.kinds);
    balance(0, kind_items_.size(), kind_slots_);
    for (const TreeSlot& slot : kind_slots_) {
      kind_offsets_.push_back(offset);
      offset += block_size(kind_items_[slot.item]->second.properties, control_node_size);
    }
    form_items_ = sorted_items(m_.forms);
    balance(0, form_items_.size(), form_slots_);
    for (const TreeSlot& slot : form_slots_) {
      const SkinForm& form = form_items_[slot.item]->second;
      form_offsets_.push_back(offset);
      offset += block_size(form.properties, form_node_fixed_size + auto_entry_size * std::uint64_t{form.auto_controls.size()});
      FormControls c;
      c.items = sorted_items(form.controls);
      balance(0, c.items.size(), c.slots);
      for (std::size_t i = 0; i < c.slots.size(); ++i) {
        c.offsets.push_back(offset);
        offset += block_size(c.items[c.slots[i].item]->second.properties, control_node_size);
      }
      controls_.push_back(std::move(c));
    }
    if (offset > std::numeric_limits<std::uint32_t>::max()) return fail("the blob would exceed 4 GiB", {});

    b_.assign(static_cast<std::size_t>(offset), 0);
    write_header();
    for (const auto& [text, at] : short_pool_) put_string(at, text);
    std::uint64_t at = name_area_;
    for (const auto& s : m_.pictures) at = put_string(at, s);
    for (const auto& s : m_.fonts) at = put_string(at, s);
    for (const auto& [text, where] : long_pool_) put_string(where, text);

    for (std::size_t i = 0; i < kind_slots_.size(); ++i) {
      const TreeSlot& slot = kind_slots_[i];
      write_node(kind_offsets_[i], child(kind_offsets_, slot.left), child(kind_offsets_, slot.right),
                 kind_items_[slot.item]->first, kind_items_[slot.item]->second.properties, control_node_size);
    }
    for (std::size_t i = 0; i < form_slots_.size(); ++i) {
      const TreeSlot& slot = form_slots_[i];
      const SkinForm& form = form_items_[slot.item]->second;
      const std::uint64_t node = form_offsets_[i];
      const std::uint64_t fixed = form_node_fixed_size + auto_entry_size * std::uint64_t{form.auto_controls.size()};
      write_node(node, child(form_offsets_, slot.left), child(form_offsets_, slot.right), form_items_[slot.item]->first,
                 form.properties, fixed);
      const FormControls& c = controls_[i];
      put32(node + form_control_root, c.offsets.empty() ? 0 : static_cast<std::uint32_t>(c.offsets[0]));
      put32(node + form_auto_count, static_cast<std::uint32_t>(form.auto_controls.size()));
      for (std::size_t a = 0; a < form.auto_controls.size(); ++a) {
        put16(node + form_auto_entries + auto_entry_size * a, short_pool_.at(form.auto_controls[a].name));
        put16(node + form_auto_entries + auto_entry_size * a + 2, short_pool_.at(form.auto_controls[a].type));
      }
      for (std::size_t k = 0; k < c.slots.size(); ++k) {
        const TreeSlot& cs = c.slots[k];
        write_node(c.offsets[k], child(c.offsets, cs.left), child(c.offsets, cs.right), c.items[cs.item]->first,
                   c.items[cs.item]->second.properties, control_node_size);
      }
    }
    out = std::move(b_);
    return true;
  }

 private:
  struct FormControls {
    std::vector<std::map<std::u16string, SkinNode>::const_iterator> items;
    std::vector<TreeSlot> slots;
    std::vector<std::uint64_t> offsets;
  };

  bool fail(std::string reason, SourcePlace place) {
    error_ = {std::move(reason), place};
    return false;
  }

  static bool has_zero(std::u16string_view s) { return s.find(u'\0') != std::u16string_view::npos; }

  bool check_header() {
    if (m_.app_id.size() >= header_string_units || has_zero(m_.app_id))
      return fail("the application id " + quote(m_.app_id) + " does not fit in 31 units", {});
    if (m_.devices.size() >= header_string_units || has_zero(m_.devices))
      return fail("the device kinds " + quote(m_.devices) + " do not fit in 31 units", {});
    if (m_.sizes.size() > size_entry_count) return fail("more than 32 design sizes", {});
    if (m_.forms.empty()) return fail("the skin has no form", {});
    for (const auto& s : m_.pictures)
      if (has_zero(s)) return fail("picture name " + quote(s) + " holds a zero character", {});
    for (const auto& s : m_.fonts)
      if (has_zero(s)) return fail("font description " + quote(s) + " holds a zero character", {});
    return true;
  }

  bool check_name(std::u16string_view name, const char* what, SourcePlace place) {
    if (name.empty()) return fail(std::string("empty ") + what, place);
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
      if (value.value.picture >= m_.pictures.size() || value.value.picture > 255)
        return fail("picture reference " + quote(key) + " names picture number " + std::to_string(value.value.picture) +
                        (value.value.picture > 255 ? ", beyond the 256 a reference can name" : ", which is not declared"),
                    value.place);
    }
    for (const auto& [key, value] : p.fonts)
      if (value.value >= m_.fonts.size())
        return fail("font reference " + quote(key) + " names an undeclared font", value.place);
    return true;
  }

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

  static std::uint32_t child(const std::vector<std::uint64_t>& offsets, int slot) {
    return slot < 0 ? 0 : static_cast<std::uint32_t>(offsets[static_cast<std::size_t>(slot)]);
  }

  void put16(std::uint64_t at, std::uint32_t v) {
    b_[at] = static_cast<std::uint8_t>(v);
    b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void put32(std::uint64_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // Returns the offset after the terminator.
  std::uint64_t put_string(std::uint64_t at, std::u16string_view s) {
    for (char16_t c : s) {
      put16(at, c);
      at += 2;
    }
    return at + 2;
  }

  void write_header() {
    for (std::uint32_t i = 0; i < 4; ++i) put16(magic_offset + 2 * i, magic[i]);
    put_string(app_id_offset, m_.app_id);
    put_string(devices_offset, m_.devices);
    put32(form_root_offset, form_offsets_.empty() ? 0 : static_cast<std::uint32_t>(form_offsets_[0]));
    put32(kind_root_offset, kind_offsets_.empty() ? 0 : static_cast<std::uint32_t>(kind_offsets_[0]));
    put32(picture_count_offset, static_cast<std::uint32_t>(m_.pictures.size()));
    put32(font_count_offset, static_cast<std::uint32_t>(m_.fonts.size()));
    put32(name_area_offset, static_cast<std::uint32_t>(name_area_));
    for (std::size_t i = 0; i < m_.sizes.size(); ++i) {
      put32(size_entries_offset + size_entry_bytes * i, static_cast<std::uint32_t>(m_.sizes[i].width));
      put32(size_entries_offset + size_entry_bytes * i + 4, static_cast<std::uint32_t>(m_.sizes[i].height));
    }
  }

  // The node's fixed part, then its tables in the order integers, fonts, pictures (all
  // multiples of 4 bytes, so they stay 4-aligned), points, colours, strings.
  void write_node(std::uint64_t node, std::uint32_t left, std::uint32_t right, const std::u16string& name,
                  const SkinPropertySet& p, std::uint64_t fixed) {
    put32(node + node_left, left);
    put32(node + node_right, right);
    put32(node + node_name, name_offset(name));
    std::uint64_t at = node + fixed;
    auto table = [&](Table t, std::size_t count, auto&& write_entry) {
      if (count == 0) return;  // an empty table is 0 to 0
      const std::uint64_t begin = at;
      write_entry();
      put32(node + table_begin(t), static_cast<std::uint32_t>(begin));
      put32(node + table_begin(t) + 4, static_cast<std::uint32_t>(at));
    };
    table(Table::Integer, p.integers.size(), [&] {
      for (const auto& [key, v] : p.integers) {
        put16(at, short_pool_.at(key));
        put32(at + integer_value, static_cast<std::uint32_t>(v.value));
        at += entry_size[static_cast<int>(Table::Integer)];
      }
    });
    table(Table::Font, p.fonts.size(), [&] {
      for (const auto& [key, v] : p.fonts) {
        put16(at, short_pool_.at(key));
        put32(at + font_index, v.value);
        at += entry_size[static_cast<int>(Table::Font)];
      }
    });
    table(Table::Picture, p.pictures.size(), [&] {
      for (const auto& [key, v] : p.pictures) {
        put16(at, short_pool_.at(key));
        for (std::size_t i = 0; i < 8; ++i) put16(at + picture_points + 2 * i, v.value.points[i]);
        b_[at + picture_index] = static_cast<std::uint8_t>(v.value.picture);
        b_[at + picture_fill] = v.value.fill;
        at += entry_size[static_cast<int>(Table::Picture)];
      }
    });
    table(Table::Point, p.points.size(), [&] {
      for (const auto& [key, v] : p.points) {
        put16(at, short_pool_.at(key));
        put16(at + point_x, static_cast<std::uint16_t>(v.value.first));
        put16(at + point_x + 2, static_cast<std::uint16_t>(v.value.second));
        at += entry_size[static_cast<int>(Table::Point)];
      }
    });
    table(Table::Color, p.colors.size(), [&] {
      for (const auto& [key, v] : p.colors) {
        put16(at, short_pool_.at(key));
        b_[at + color_bytes] = v.value.red;
        b_[at + color_bytes + 1] = v.value.green;
        b_[at + color_bytes + 2] = v.value.blue;
        b_[at + color_bytes + 3] = v.value.extra;
        at += entry_size[static_cast<int>(Table::Color)];
      }
    });
    table(Table::String, p.strings.size(), [&] {
      for (const auto& [key, v] : p.strings) {
        put16(at, short_pool_.at(key));
        put16(at + string_value, short_pool_.at(v.value));
        at += entry_size[static_cast<int>(Table::String)];
      }
    });
  }

  const SkinModel& m_;
  SkinWriteError& error_;
  std::vector<std::uint8_t> b_;
  std::map<std::u16string, std::uint32_t> short_pool_;
  std::map<std::u16string, SourcePlace> short_place_;
  std::map<std::u16string, std::uint64_t> long_pool_;
  std::uint64_t name_area_ = 0;
  std::vector<std::map<std::u16string, SkinNode>::const_iterator> kind_items_;
  std::vector<TreeSlot> kind_slots_;
  std::vector<std::uint64_t> kind_offsets_;
  std::vector<std::map<std::u16string, SkinForm>::const_iterator> form_items_;
  std::vector<TreeSlot> form_slots_;
  std::vector<std::uint64_t> form_offsets_;
  std::vector<FormControls> controls_;
};

}  // namespace

bool write_skin_blob(const SkinModel& model, std::vector<std::uint8_t>& blob, SkinWriteError& error) {
  return Writer(model, error).run(blob);
}

}  // namespace skinner
