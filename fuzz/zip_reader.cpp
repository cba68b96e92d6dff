// Feeds arbitrary bytes to the ZIP reader as an archive file: scans every entry, finds a
// few names and reads, skips and seeks inside each entry found, checking that nothing is
// read from outside the entry or the archive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "foundation/zip_file.h"
#include "fuzz/input_file.h"

namespace {

using fuzz::check;

// Reads the whole current entry through a mix of reads, skips and seeks.
void exercise_entry(liba::ZipFile& zip, std::int64_t archive_size) {
  const std::int32_t size = zip.size();
  check(size >= 0 && zip.tell() == 0);
  check(zip.data_offset() >= 0 && std::int64_t{zip.data_offset()} + size <= archive_size);
  std::vector<char> buffer(64);
  std::int64_t total = 0;
  for (std::int32_t got; (got = zip.read(buffer.data(), 64)) > 0;) total += got;
  check(total == size && zip.tell() == size);
  check(zip.read(buffer.data(), 64) == 0);
  if (size > 0) {
    check(zip.seek(size / 2) && zip.tell() == size / 2);
    check(zip.skip(size) == size - size / 2);
    check(zip.skip(-size - 1) == -size);
    check(zip.read(buffer.data(), 1) == 1);
  }
  check(!zip.seek(-1));
  check(zip.seek(size + 10) && zip.read(buffer.data(), 64) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::InputFile archive(".zip");
  if (!archive.write(data, size)) return 0;
  const std::u16string path = liba::utf8_to_utf16(archive.path());
  const auto archive_size = static_cast<std::int64_t>(size);

  liba::ZipFile zip(path);
  std::vector<std::u16string> names;
  for (std::u16string name = zip.next_entry(); !name.empty() && names.size() < 1000; name = zip.next_entry()) {
    names.push_back(name);
    exercise_entry(zip, archive_size);
  }
  check(zip.size() == 0 || names.size() == 1000);

  for (const std::u16string& name : {std::u16string(u"a.png"), std::u16string(u"SKIN.BIN\\")}) {
    if (zip.find(name)) exercise_entry(zip, archive_size);
  }
  // Every scanned name is found again, as itself.
  for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
    check(zip.find(names[i]));
    exercise_entry(zip, archive_size);
  }
  return 0;
}
