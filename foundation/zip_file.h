#pragma once
// A read-only view of one entry of a ZIP archive whose entries are stored uncompressed.
// The archive's local headers are scanned from the start on demand; the central
// directory is never read, and a compressed entry ends the scan. Entry data is read
// straight from the archive file, bounded to the current entry.
//
// The archive is untrusted: a header that does not fit in the file, an entry whose data
// runs past the end of the file, or anything that is not a local header ends the scan.
//
// Threads: one object is used by one thread at a time.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/file.h"
#include "foundation/nocopy.h"
#include "foundation/streams.h"

namespace liba {

class ZipFile : public ResourceReaderWriterBase, Nocopy {
 public:
  // Opens the archive; reads nothing yet. A missing archive leaves "can't open file" in
  // the inner file's error list, and nothing is ever found in it.
  explicit ZipFile(std::u16string_view path);

  // The name of the next entry, which becomes current; empty at the end of the scan,
  // and then no entry is current.
  std::u16string next_entry();
  // Restarts the scan and makes the first entry whose name is the same path as `name`
  // (macros expanded, '/' equal to '\', one trailing separator ignored, case ignored)
  // current.
  bool find(std::u16string_view name);

  // Reads and skips stay inside the current entry.
  std::int32_t read(void* buffer, std::int32_t count) override;
  std::int32_t skip(std::int32_t count) override;
  std::int32_t size() override { return entry_size_; }
  // Positions past the end are allowed (reads there return 0); negative ones are not.
  bool seek(std::int32_t position) override;
  std::int32_t tell() override { return position_; }
  // Archive offset of the current entry's first data byte.
  virtual std::int32_t data_offset() { return data_offset_; }

  // The archive is read-only.
  std::int32_t write(const void* buffer, std::int32_t count) override { return 0; }

 private:
  void clear_entry();

  os::File file_;
  const std::int64_t archive_size_;  // fixed: the archive is read-only
  std::int32_t next_header_ = 0;
  std::int32_t position_ = 0;
  std::int32_t data_offset_ = 0;
  std::int32_t entry_size_ = 0;
};

}  // namespace liba
