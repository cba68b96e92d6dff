#pragma once
// A file of the operating system behind the stream interfaces. The path may begin with a
// path macro; it is expanded when the file is opened. There is no open or close call:
// the file is open from construction to destruction. Only a regular file (or a link to
// one) opens.
//
// Sizes and positions are 32-bit: a longer file reads as its first 2 GiB - 1 bytes. Its
// size is that much, reads and writes stop there, and no position goes past it, so tell
// never has to wrap. An Append open of a file already past that point fails.
#include <string_view>

#include "foundation/inplace_impl.h"
#include "foundation/nocopy.h"
#include "foundation/streams.h"

namespace os {

enum FileMode : int { Read = 0, Write = 1, Append = 2, ReadWrite = 3 };

struct FileImpl;

class File : public liba::ResourceReaderWriterBase, liba::Nocopy {
 public:
  File(std::u16string_view path, FileMode mode);
  ~File() override;

  std::int32_t read(void* buffer, std::int32_t count) override;
  std::int32_t write(const void* buffer, std::int32_t count) override;
  // A negative count moves backwards.
  std::int32_t skip(std::int32_t count) override;
  std::int32_t size() override;
  bool seek(std::int32_t position) override;
  std::int32_t tell() override;
  // Writes the system's buffers of this file to storage.
  void flush();

 private:
  liba::InplaceImpl<FileImpl, 16> impl_;
};

}  // namespace os
