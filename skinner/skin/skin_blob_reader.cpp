/*
 * Rebuilds a SkinModel from a blob that has already passed validate(), for dumping.
 * read_skin_model copies the header strings and the design sizes, then reads the name area as one
 * run of strings (the picture names, then the font names). It then walks the kind tree and the
 * form tree, and each form's control tree, turning every node's six tables into a SkinPropertySet
 * keyed by name. Nothing here checks bounds, so every read relies on validate() having passed on
 * the same bytes.
 */
#include "skinner/skin/skin_blob_reader.h"

#include <vector>

namespace skinner {
namespace {

using namespace blob;

// Each table entry starts with a 16-bit offset to its key, so the key is copied from there and the
// rest of the entry is decoded by the table's own lambda.
SkinPropertySet read_properties(const SkinBlob& b, std::uint32_t node) {
  SkinPropertySet p;
  auto each = [&](Table t, auto&& read_entry) {
    for (std::uint32_t i = 0; i < b.count(node, t); ++i) {
      const std::uint32_t e = b.entry(node, t, i);
      read_entry(b.string_at(b.u16(e)), e);
    }
  };
  each(Table::Integer, [&](std::u16string key, std::uint32_t e) { p.integers[key].value = b.i32(e + integer_value); });
  each(Table::Point, [&](std::u16string key, std::uint32_t e) {
    p.points[key].value = {b.i16(e + point_x), b.i16(e + point_x + 2)};
  });
  each(Table::String, [&](std::u16string key, std::uint32_t e) {
    p.strings[key].value = b.string_at(b.u16(e + string_value));
  });
  each(Table::Picture, [&](std::u16string key, std::uint32_t e) {
    SkinPictureRef& ref = p.pictures[key].value;
    for (std::uint32_t k = 0; k < 8; ++k) ref.points[k] = b.u16(e + picture_points + 2 * k);
    ref.picture = b.u8(e + picture_index);
    ref.fill = b.u8(e + picture_fill);
  });
  each(Table::Color, [&](std::u16string key, std::uint32_t e) {
    p.colors[key].value = {b.u8(e + color_bytes), b.u8(e + color_bytes + 1), b.u8(e + color_bytes + 2),
                           b.u8(e + color_bytes + 3)};
  });
  each(Table::Font, [&](std::u16string key, std::uint32_t e) { p.fonts[key].value = b.u32(e + font_index); });
  return p;
}

// Visits every node of a tree; validation proved it finite and free of cycles.
template <class Visit>
void walk(const SkinBlob& b, std::uint32_t root, Visit&& visit) {
  // Uses an explicit stack instead of recursion, so a deep tree cannot exhaust the call stack.
  std::vector<std::uint32_t> stack;
  if (root != 0) stack.push_back(root);
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    visit(node);
    // Right is pushed before left so left is popped first, giving pre-order (node, left, right),
    // the same order the writer lays trees out in.
    if (b.right(node) != 0) stack.push_back(b.right(node));
    if (b.left(node) != 0) stack.push_back(b.left(node));
  }
}

}  // namespace

SkinModel read_skin_model(const SkinBlob& b) {
  SkinModel m;
  m.app_id = b.app_id();
  m.devices = b.devices();
  // Keeps sizes up to the last one with a nonzero side: if entries 0 and 2 are set and 1 is zero,
  // last_size is 3 and entry 1 is kept as {0, 0}.
  std::uint32_t last_size = 0;
  for (std::uint32_t i = 0; i < size_entry_count; ++i)
    if (b.size_width(i) != 0 || b.size_height(i) != 0) last_size = i + 1;
  for (std::uint32_t i = 0; i < last_size; ++i) m.sizes.push_back({b.size_width(i), b.size_height(i)});

  std::uint32_t at = b.name_area();
  // Summed in 64 bits so two 32-bit counts cannot wrap around.
  const std::uint64_t strings = std::uint64_t{b.picture_count()} + b.font_count();
  for (std::uint64_t i = 0; i < strings; ++i) {
    std::u16string s = b.string_at(at);
    // Skips the units plus the zero terminator, 2 bytes each: "ab" advances 6 bytes to the next
    // name.
    at += static_cast<std::uint32_t>(2 * (s.size() + 1));
    (i < b.picture_count() ? m.pictures : m.fonts).push_back(std::move(s));
  }

  walk(b, b.kind_root(), [&](std::uint32_t node) { m.kinds[b.string_at(b.name(node))].properties = read_properties(b, node); });
  walk(b, b.form_root(), [&](std::uint32_t node) {
    SkinForm& form = m.forms[b.string_at(b.name(node))];
    form.properties = read_properties(b, node);
    // The nested walk has its own stack, so it does not disturb the outer walk over forms.
    walk(b, b.control_root(node), [&](std::uint32_t control) {
      form.controls[b.string_at(b.name(control))].properties = read_properties(b, control);
    });
    for (std::uint32_t i = 0; i < b.auto_count(node); ++i)
      form.auto_controls.push_back({b.string_at(b.auto_name(node, i)), b.string_at(b.auto_type(node, i)), {}});
  });
  return m;
}

}  // namespace skinner
