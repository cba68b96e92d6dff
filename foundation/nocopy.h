#pragma once

namespace liba {

// Base of classes that own something that cannot be shared: copying is not allowed.
class Nocopy {
 protected:
  Nocopy() = default;
  ~Nocopy() = default;

 public:
  Nocopy(const Nocopy&) = delete;
  Nocopy& operator=(const Nocopy&) = delete;
};

}  // namespace liba
