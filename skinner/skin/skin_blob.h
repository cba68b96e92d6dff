#pragma once
// The byte layout of a compiled skin's property blob, and a read-only view over one.
//
// This file is the one definition of the layout: the loader (PropertiesImpl), the
// compiler (SkinBlobWriter) and the dumper (read_skin_model) all go through it.
//
// All integers are little-endian; an offset counts bytes from the start of the blob;
// strings are UTF-16LE ending with a zero unit. A blob is used in place: lookups descend
// the search trees and bisect the property tables without copying names.
//
// A SkinBlob does no checking of its own: every accessor trusts that validate() passed on
// the same bytes. validate() is the only gate, and it proves every offset, length and index
// that the accessors follow to lie inside the blob.
//
// Threads: a view is read-only and may be shared; the search counters belong to the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes/byte_order.h"

namespace skinner::blob {

// SkinHeader, at offset 0.
inline constexpr std::uint32_t header_size = 540;
inline constexpr std::uint32_t magic_offset = 0;
inline constexpr char16_t magic[4] = {0x0421, 0x043A, 0x0438, 0x043D};
inline constexpr std::uint32_t app_id_offset = 8;
inline constexpr std::uint32_t header_string_units = 32;  // app id and device kinds
inline constexpr std::uint32_t form_root_offset = 72;
inline constexpr std::uint32_t kind_root_offset = 76;
inline constexpr std::uint32_t picture_count_offset = 80;
inline constexpr std::uint32_t font_count_offset = 84;
inline constexpr std::uint32_t name_area_offset = 88;
inline constexpr std::uint32_t size_entries_offset = 92;
inline constexpr std::uint32_t size_entry_count = 32;
inline constexpr std::uint32_t size_entry_bytes = 12;  // width, height, 4 bytes not read
inline constexpr std::uint32_t devices_offset = 476;

// ControlNode: left, right, name, then a (begin, end) pair per table.
inline constexpr std::uint32_t node_left = 0;
inline constexpr std::uint32_t node_right = 4;
inline constexpr std::uint32_t node_name = 8;
inline constexpr std::uint32_t node_tables = 12;
inline constexpr std::uint32_t control_node_size = 60;
// FormNode: a ControlNode, then the control tree root and the auto-control list.
inline constexpr std::uint32_t form_control_root = 60;
inline constexpr std::uint32_t form_auto_count = 64;
inline constexpr std::uint32_t form_auto_entries = 68;
inline constexpr std::uint32_t form_node_fixed_size = 68;
inline constexpr std::uint32_t auto_entry_size = 4;  // name offset u16, type offset u16

// The property tables of a node, in the order of their (begin, end) pairs.
enum class Table : int { Integer = 0, Point = 1, String = 2, Picture = 3, Color = 4, Font = 5 };
inline constexpr int table_count = 6;
inline constexpr std::uint32_t entry_size[table_count] = {8, 6, 4, 20, 6, 8};
inline constexpr std::uint32_t entry_alignment[table_count] = {4, 2, 2, 2, 2, 4};
inline constexpr const char* table_name[table_count] = {"IntegerNode", "PointNode", "StringNode",
                                                        "PictureNode", "ColorNode", "FontNode"};

// Inside an entry, after the 2-byte key offset.
inline constexpr std::uint32_t integer_value = 4;  // signed 32-bit; bytes 2..3 are zero
inline constexpr std::uint32_t point_x = 2;        // signed 16-bit x, then y
inline constexpr std::uint32_t color_bytes = 2;    // 4 bytes
inline constexpr std::uint32_t string_value = 2;   // u16 offset of the value
inline constexpr std::uint32_t picture_points = 2; // 8 x u16: x1 y1 x2 y2 x3 y3 x4 y4
inline constexpr std::uint32_t picture_index = 18; // u8
inline constexpr std::uint32_t picture_fill = 19;  // u8, 0 tile, else stretch
inline constexpr std::uint32_t font_index = 4;     // u32; bytes 2..3 are zero

// Keys, string values and auto-control names are reached through 16-bit offsets.
inline constexpr std::uint32_t short_offset_limit = 0x10000;
// Node names and property keys longer than this are refused, so that checking the order
// of a tree or a table costs time in proportion to the blob, whatever it holds.
inline constexpr std::uint32_t max_name_units = 255;

inline constexpr std::uint32_t table_begin(Table t) { return node_tables + 8 * static_cast<std::uint32_t>(t); }

// Orders two names by their UTF-16 units as unsigned numbers; a prefix sorts first.
int compare_names(std::u16string_view a, std::u16string_view b);

class SkinBlob {
 public:
  SkinBlob() = default;
  SkinBlob(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::uint32_t size() const { return size_; }

  // Checks the whole blob; returns an empty text when it is sound, else what failed
  // ("form node at 560: name offset 9000 lies outside the blob").
  std::string validate() const;

  std::uint8_t u8(std::uint32_t offset) const { return data_[offset]; }
  std::uint16_t u16(std::uint32_t offset) const { return platform::load_le16(data_ + offset); }
  std::uint32_t u32(std::uint32_t offset) const { return platform::load_le32(data_ + offset); }
  std::int16_t i16(std::uint32_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::int32_t i32(std::uint32_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

  // The zero-terminated string at the offset (copied).
  std::u16string string_at(std::uint32_t offset) const;
  // compare_names(wanted, the string at the offset), without copying it.
  int compare_at(std::u16string_view wanted, std::uint32_t offset) const;
  // True when the string at the offset begins with the prefix.
  bool starts_with_at(std::uint32_t offset, std::u16string_view prefix) const;

  // Header.
  std::u16string app_id() const { return string_at(app_id_offset); }
  std::u16string devices() const { return string_at(devices_offset); }
  std::uint32_t form_root() const { return u32(form_root_offset); }
  std::uint32_t kind_root() const { return u32(kind_root_offset); }
  std::uint32_t picture_count() const { return u32(picture_count_offset); }
  std::uint32_t font_count() const { return u32(font_count_offset); }
  std::uint32_t name_area() const { return u32(name_area_offset); }
  std::int32_t size_width(std::uint32_t i) const { return i32(size_entries_offset + i * size_entry_bytes); }
  std::int32_t size_height(std::uint32_t i) const { return i32(size_entries_offset + i * size_entry_bytes + 4); }

  // Nodes (offsets of ControlNode or FormNode).
  std::uint32_t left(std::uint32_t node) const { return u32(node + node_left); }
  std::uint32_t right(std::uint32_t node) const { return u32(node + node_right); }
  std::uint32_t name(std::uint32_t node) const { return u32(node + node_name); }
  std::uint32_t begin(std::uint32_t node, Table t) const { return u32(node + table_begin(t)); }
  std::uint32_t end(std::uint32_t node, Table t) const { return u32(node + table_begin(t) + 4); }
  std::uint32_t count(std::uint32_t node, Table t) const;
  std::uint32_t entry(std::uint32_t node, Table t, std::uint32_t i) const {
    return begin(node, t) + i * entry_size[static_cast<int>(t)];
  }
  std::uint32_t control_root(std::uint32_t form) const { return u32(form + form_control_root); }
  std::uint32_t auto_count(std::uint32_t form) const { return u32(form + form_auto_count); }
  std::uint32_t auto_name(std::uint32_t form, std::uint32_t i) const {
    return u16(form + form_auto_entries + i * auto_entry_size);
  }
  std::uint32_t auto_type(std::uint32_t form, std::uint32_t i) const {
    return u16(form + form_auto_entries + i * auto_entry_size + 2);
  }

  // Searches a tree from its root; 0 when not found. Each name comparison adds 1 to
  // the counter.
  std::uint32_t find_in_tree(std::uint32_t root, std::u16string_view name, std::uint32_t& comparisons) const;
  // Bisects a node's table for the key; the entry's offset, or 0 when not found.
  std::uint32_t find_entry(std::uint32_t node, Table t, std::u16string_view key, std::uint32_t& comparisons) const;

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

}  // namespace skinner::blob
