/*
 * Checks how read_skin_file takes a skin file: a bare blob is loaded as it is, a stored ZIP
 * archive yields the bytes of its skin entry, and compressed, blob-less or damaged archives are
 * refused with a status of their own. Each case is built in memory with ZipWriter, written into
 * the fixture's folder and read back. The checks cover the status, the loaded bytes, archive_end,
 * and whether describe gives any text.
 */
#include "skinner/skin/skin_file.h"

#include <gtest/gtest.h>

#include "foundation/zip_writer.h"
#include "tests/skinner/skin/skin_test_support.h"

namespace skin_file_test {

using skinner::SkinFile;
using skintest::SkinFiles;
using Status = SkinFile::Status;

// How the file is taken: a bare blob, an archive's blob, or an archive that is refused for
// what it is. `blob` is a stand-in: the reader does not look inside it.
TEST_F(SkinFiles, ArchivesAndBareBlobs) {
  const std::string blob = "BLOB-BYTES";
  // Hands a fresh writer to the callback so it can add entries, then returns the finished archive
  // as bytes.
  auto archive = [](auto&& fill) {
    liba::ZipWriter zip;
    fill(zip);
    return zip.finish_string();
  };
  // Entries added with this layout carry a data descriptor: a stored one is expected to give
  // damaged_archive, a deflated one compressed_archive.
  liba::ZipWriter::Layout streamed;
  streamed.data_descriptor = true;
  const std::string stored = archive([&](liba::ZipWriter& z) {
    z.add("a.bmp", std::string_view("BM.."));
    // The blob entry sits in a folder under a mixed-case name, yet the "blob after a picture" case
    // expects it to load.
    z.add("dir/Props.SKIN", blob);
  });
  const std::string streamed_stored = archive([&](liba::ZipWriter& z) {
    z.add("a.bmp", std::string_view("BM.."), streamed);
    z.add("p.skin", blob);
  });

  struct Case {
    const char* what;
    std::string bytes;
    Status status;
    std::string loaded;       // the bytes read, when loaded
    std::int64_t end = 0;     // archive_end, when damaged
  };
  // Cut archives come from substr at a signature: at the central directory's, the entries are
  // still read, and at the second local header's, the picture's entry ends at the end of the file.
  const Case cases[] = {
      {"bare blob", blob, Status::loaded, blob},
      {"empty file", "", Status::loaded, ""},
      {"blob after a picture", stored, Status::loaded, blob},
      {"blob without a central directory", stored.substr(0, stored.find("PK\x01\x02")), Status::loaded, blob},
      {"compressed blob", archive([&](liba::ZipWriter& z) { z.add_compressed("p.skin", "xx", 8, 500, 0); }),
       Status::compressed_archive, ""},
      {"compressed picture hides the blob", archive([&](liba::ZipWriter& z) {
         z.add_compressed("a.bmp", "xx", 8, 500, 0);
         z.add("p.skin", blob);
       }),
       Status::compressed_archive, ""},
      {"deflated with a descriptor", archive([&](liba::ZipWriter& z) { z.add_compressed("p.skin", "xx", 8, 500, 0, streamed); }),
       Status::compressed_archive, ""},
      {"no skin entry", archive([&](liba::ZipWriter& z) { z.add("a.bmp", std::string_view("BM..")); }),
       Status::archive_without_blob, ""},
      {"no entries at all", archive([](liba::ZipWriter&) {}), Status::archive_without_blob, ""},
      {"entries end at the end of the file", stored.substr(0, stored.find("PK\x03\x04", 4)), Status::archive_without_blob,
       ""},
      {"stored entry with a descriptor", streamed_stored, Status::damaged_archive, "", 35},
      {"cut inside the blob", stored.substr(0, stored.find(blob) + 4), Status::damaged_archive, "", 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SkinFile file = skinner::read_skin_file(write("s.skin", c.bytes));
    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), c.loaded);
    EXPECT_EQ(file.archive_end, c.end);
    // describe returns empty text exactly when the file loaded, and a message for every refusal.
    EXPECT_EQ(skinner::describe(file).empty(), c.status == Status::loaded);
  }
  // A path that was never written gives missing, not an empty load.
  EXPECT_EQ(skinner::read_skin_file(dir_.wide("none.skin")).status, Status::missing);
}

}  // namespace
