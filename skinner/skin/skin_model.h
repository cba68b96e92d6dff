#pragma once
// A skin's property blob as plain data: what the compiler builds from a skin source and
// writes with SkinBlobWriter, and what the dumper reads back with read_skin_model.
// The program itself never builds one: it reads blobs in place (skin_blob.h).
//
// Tables and trees are std::maps keyed by name, so they are unique and sorted in the
// blob's order (UTF-16 units as unsigned numbers, a prefix first) by construction.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "skinner/graphics/color.h"

namespace skinner {

// Where a piece came from in a skin source, for messages; 0 when unknown.
struct SourcePlace {
  int line = 0;
};

struct SkinPictureRef {
  std::uint32_t picture = 0;          // index in SkinModel::pictures
  std::array<std::uint16_t, 8> points{};  // x1 y1 x2 y2 x3 y3 x4 y4
  std::uint8_t fill = 0;              // 0 tile, else stretch
  friend bool operator==(const SkinPictureRef&, const SkinPictureRef&) = default;
};

template <class T>
struct SkinValue {
  T value{};
  SourcePlace place;
};

struct SkinPropertySet {
  std::map<std::u16string, SkinValue<std::int32_t>> integers;
  std::map<std::u16string, SkinValue<std::pair<std::int16_t, std::int16_t>>> points;
  std::map<std::u16string, SkinValue<std::u16string>> strings;
  std::map<std::u16string, SkinValue<SkinPictureRef>> pictures;
  std::map<std::u16string, SkinValue<Color>> colors;
  std::map<std::u16string, SkinValue<std::uint32_t>> fonts;  // index in SkinModel::fonts
};

// A control of a form, or a kind.
struct SkinNode {
  SkinPropertySet properties;
  SourcePlace place;
};

struct SkinAutoControl {
  std::u16string name;
  std::u16string type;  // "Auto.Button", "Auto.Frame", "Auto.Picture", "Auto.Panel"
  SourcePlace place;
};

struct SkinForm {
  SkinPropertySet properties;
  std::map<std::u16string, SkinNode> controls;
  std::vector<SkinAutoControl> auto_controls;  // in list order
  SourcePlace place;
};

struct SkinSizeEntry {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct SkinModel {
  std::u16string app_id;
  std::u16string devices;
  std::vector<SkinSizeEntry> sizes;   // at most 32
  std::vector<std::u16string> pictures;  // base names
  std::vector<std::u16string> fonts;     // descriptions
  std::map<std::u16string, SkinNode> kinds;
  std::map<std::u16string, SkinForm> forms;
};

}  // namespace skinner
