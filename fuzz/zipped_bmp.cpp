// Feeds arbitrary bytes to picture loading: as the content of a BMP or GIF entry of a
// stored archive, as a whole archive, or as a loose BMP beside one. Every picture that
// loads must fit the skin's pixel budget; it is drawn through the canvas with points
// taken from the input and asked where it is transparent. The entry is also read by
// load_zipped_image directly.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/paths.h"
#include "foundation/zip_file.h"
#include "foundation/zip_writer.h"
#include "fuzz/input_file.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/graphics/picture.h"
#include "skinner/graphics/pixel_budget.h"
#include "skinner/graphics/zipped_image.h"

namespace {

const fuzz::ScratchFolder& folder() {
  static const fuzz::ScratchFolder f;
  return f;
}

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string stored_zip(const std::string& name, const std::string& data) {
  liba::ZipWriter zip;
  zip.add(name, data);
  return zip.finish_string();
}

std::int32_t small(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint8_t mode = data[0] & 3;
  const int scale = 1 + (data[1] & 3);
  const std::uint8_t* p = data + 2;  // six bytes of points and sizes for drawing
  const std::string bytes(reinterpret_cast<const char*>(data + 8), size - 8);

  const std::filesystem::path dir = folder().path();
  std::filesystem::remove(dir / "p.bmp");
  switch (mode) {
    case 0: write(dir / "s.skin", stored_zip("p.bmp", bytes)); break;
    case 1: write(dir / "s.skin", stored_zip("p.gif", bytes)); break;
    case 2: write(dir / "s.skin", bytes); break;
    default:
      write(dir / "s.skin", stored_zip("other", ""));
      write(dir / "p.bmp", bytes);
      break;
  }
  const std::u16string archive = os::from_native_path((dir / "s.skin").string());

  if (mode == 0) {
    liba::ZipFile zip(archive);
    if (zip.find(u"p.bmp")) skinner::load_zipped_image(zip, u"p.bmp");
  }

  skinner::Picture picture(archive, u"p", p[0] & 1, scale);
  if (picture.has_bitmap()) {
    const skinner::Point size = picture.bitmap_size();
    // Whatever its header claims, a picture that loads fits its skin's pixel budget.
    fuzz::check(std::int64_t{size.x} * size.y <= skinner::PixelBudget::skin_pixels);
    picture.set_points({small(p[1]) % 8, small(p[2]) % 8}, {size.x / 3 + small(p[3]) % 4, size.y / 3},
                       {2 * size.x / 3, 2 * size.y / 3 + small(p[4]) % 4}, size);
    skinner::Bitmap screen(64, 48);
    skinner::CanvasImpl canvas(screen, {0, 0}, {64, 48});
    const skinner::Point at{small(p[5]) % 16, small(p[5]) % 16};
    const skinner::Point extent{1 + (p[1] >> 2), 1 + (p[2] >> 3)};
    canvas.draw_picture(picture, at, extent);
    for (int x = -1; x <= extent.x; x += 3) picture.is_transparent_at({at.x + x, at.y + extent.y / 2}, at, extent);
  }
  return 0;
}
