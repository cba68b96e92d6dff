#pragma once
// The pixels that the decoded pictures of one skin archive may hold at once, so that a
// hostile skin cannot make the program take unbounded memory with pictures that are each
// within the size limit.
//
// Every BitmapRep loaded from an archive holds a Charge of its colour and mask pixels
// (after magnification) on that archive's budget and gives it back when it goes. A
// picture is decoded only when its header's size fits what is left.
//
// Threads: main thread only, like the picture cache.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "skinner/graphics/shared_cache.h"

namespace skinner {

class PixelBudget {
 public:
  // 16 Mi pixels (64 MiB at four bytes a pixel) per archive: 32 screens of 720 x 720,
  // the largest screen the shipped skins draw for, counting colour and mask bitmaps
  // alike. A rich skin holds a few screens' worth of art with its masks.
  static constexpr std::int64_t skin_pixels = std::int64_t{1} << 24;

  // A share of a budget, given back when the Charge goes.
  class Charge {
   public:
    Charge() = default;
    Charge(std::shared_ptr<PixelBudget> budget, std::int64_t pixels);
    ~Charge();
    Charge(Charge&& other) noexcept;
    Charge& operator=(Charge&& other) noexcept;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;

    std::int64_t pixels() const { return pixels_; }

   private:
    void give_back();

    std::shared_ptr<PixelBudget> budget_;
    std::int64_t pixels_ = 0;
  };

  explicit PixelBudget(std::int64_t total) : left_(total) {}

  // The budget shared by every picture of the archive, made on first use.
  static std::shared_ptr<PixelBudget> of_archive(std::u16string_view archive_path);

  std::int64_t left() const { return left_; }

 private:
  // The budgets of the archives that have pictures alive; a Charge keeps it alive.
  using Cache = SharedCache<std::u16string, PixelBudget>;

  Cache::User cache_user_;
  std::int64_t left_;
};

}  // namespace skinner
