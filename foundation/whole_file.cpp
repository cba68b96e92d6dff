/*
 * Loads a source into memory whole, under a byte cap that depends on its kind. read_whole_file
 * opens a path with os::File and passes it to read_whole. read_whole checks the reported size
 * against the cap, reads exactly that many bytes from the start, then tries one byte more. Every
 * failure leaves the vector empty, through the reset at entry or through refuse.
 */
#include "foundation/whole_file.h"

#include "foundation/file.h"
#include "foundation/log.h"

namespace liba {

namespace {

// Called only after bytes has been resized, so partial data never reaches the caller.
WholeRead refuse(WholeRead outcome, std::vector<std::uint8_t>& bytes) {
  bytes = {};  // releases the memory as well
  return outcome;
}

}  // namespace

WholeRead read_whole(ResourceReader& source, FileCap cap, std::u16string_view name, std::vector<std::uint8_t>& bytes) {
  bytes = {};
  if (!source.is_ok()) return WholeRead::missing;
  const std::int32_t size = source.size();
  // Checked before any resize, so a huge reported size costs no allocation; bytes is still empty
  // from the reset above.
  if (size > cap.bytes) {
    log() << u"read: " << name << u" - " << cap.kind << u" of " << size << u" bytes, more than the " << cap.bytes
          << u" allowed\n";
    return WholeRead::too_large;
  }
  // A negative size is refused here rather than cast to an enormous length for resize.
  if (size < 0 || !source.seek(0)) {
    log() << u"read: " << name << u" - " << cap.kind << u" cannot be read from its start\n";
    return refuse(WholeRead::short_read, bytes);
  }
  bytes.resize(static_cast<std::size_t>(size));
  // An empty source makes no read call and goes straight to the extra-byte probe.
  const std::int32_t got = size == 0 ? 0 : source.read(bytes.data(), size);
  if (got != size) {
    log() << u"read: " << name << u" - " << cap.kind << u" read short, " << got << u" of " << size << u" bytes\n";
    return refuse(WholeRead::short_read, bytes);
  }
  // A size that stops short of the data (a file past the 32-bit sizes, or one that grew)
  // would otherwise pass off a part as the whole.
  std::uint8_t more = 0;
  if (source.read(&more, 1) > 0) {
    log() << u"read: " << name << u" - " << cap.kind << u" holds more than the " << size
          << u" bytes its size says\n";
    return refuse(WholeRead::too_large, bytes);
  }
  return WholeRead::ok;
}

WholeRead read_whole_file(std::u16string_view path, FileCap cap, std::vector<std::uint8_t>& bytes) {
  os::File file(path, os::Read);
  if (!file.is_ok()) {
    bytes = {};
    return WholeRead::missing;
  }
  return read_whole(file, cap, path, bytes);
}

std::u16string_view describe(WholeRead outcome) {
  switch (outcome) {
    case WholeRead::ok: return u"read";
    case WholeRead::missing: return u"cannot be opened";
    case WholeRead::too_large: return u"too large";
    case WholeRead::short_read: return u"read short";
  }
  // Reached only for a value outside the four enumerators.
  return u"";
}

}  // namespace liba
