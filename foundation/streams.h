#pragma once
// The stream family every byte of storage passes through. Trouble is collected as error
// messages instead of thrown: once an error is recorded, operations do nothing and
// return zero. Counts, sizes and positions are signed 32-bit.
#include <cstdint>
#include <string>
#include <vector>

namespace liba {

class ErrorBase {
 public:
  virtual void add_error(const std::u16string& message) { errors_.push_back(message); }
  virtual ~ErrorBase() = default;
  bool is_ok() const { return errors_.empty(); }
  const std::vector<std::u16string>& errors() const { return errors_; }

 protected:

 private:
  std::vector<std::u16string> errors_;
};

// Readers and writers share one error list (virtual base), so an object that is both
// has a single verdict on is_ok.
class StreamReader : public virtual ErrorBase {
 public:
  // Bytes placed in the buffer, 0 to count.
  virtual std::int32_t read(void* buffer, std::int32_t count) = 0;
  // Advances by up to count bytes; returns the distance moved.
  virtual std::int32_t skip(std::int32_t count) = 0;
};

class ResourceReader : public StreamReader {
 public:
  virtual std::int32_t size() = 0;
  virtual bool seek(std::int32_t position) = 0;
  virtual std::int32_t tell() = 0;
};

class StreamWriter : public virtual ErrorBase {
 public:
  virtual std::int32_t write(const void* buffer, std::int32_t count) = 0;
};

class ResourceWriter : public StreamWriter {
 public:
  virtual std::int32_t size() = 0;
  virtual bool seek(std::int32_t position) = 0;
  virtual std::int32_t tell() = 0;
};

class ResourceReaderWriterBase : public ResourceReader, public ResourceWriter {};

}  // namespace liba
