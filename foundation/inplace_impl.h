#pragma once
// Keeps an implementation object inside its owner in a fixed number of bytes, so the
// owner's header need not show the implementation and no heap allocation is made.
// The owner constructs and destroys it in its .cpp, where Impl is a complete type.
#include <cstddef>
#include <new>
#include <utility>

namespace liba {

template <class Impl, std::size_t Size>
class InplaceImpl {
 public:
  InplaceImpl() = default;
  InplaceImpl(const InplaceImpl&) = delete;
  InplaceImpl& operator=(const InplaceImpl&) = delete;

  template <class... Args>
  Impl& construct(Args&&... args) {
    static_assert(sizeof(Impl) <= Size, "implementation does not fit its place");
    static_assert(alignof(Impl) <= alignof(std::max_align_t));
    return *new (storage_) Impl(std::forward<Args>(args)...);
  }
  void destroy() { get().~Impl(); }

  Impl& get() { return *std::launder(reinterpret_cast<Impl*>(storage_)); }
  const Impl& get() const { return *std::launder(reinterpret_cast<const Impl*>(storage_)); }
  Impl* operator->() { return &get(); }
  const Impl* operator->() const { return &get(); }

 private:
  alignas(std::max_align_t) unsigned char storage_[Size];
};

}  // namespace liba
