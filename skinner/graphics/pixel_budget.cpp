/*
 * Implements Charge, which subtracts its pixels from a PixelBudget when made and adds them back
 * once, on destruction, on move-assignment, or not at all when moved from. Also implements the
 * per-archive lookup of budgets in the shared cache.
 */
#include "skinner/graphics/pixel_budget.h"

#include <utility>

namespace skinner {

PixelBudget::Charge::Charge(std::shared_ptr<PixelBudget> budget, std::int64_t pixels)
    : budget_(std::move(budget)), pixels_(pixels) {
  // The subtraction is unchecked, so left_ can drop below zero; fitting a picture is judged from
  // left() before the Charge is made.
  budget_->left_ -= pixels_;
}

PixelBudget::Charge::~Charge() { give_back(); }

PixelBudget::Charge::Charge(Charge&& other) noexcept
    : budget_(std::move(other.budget_)), pixels_(std::exchange(other.pixels_, 0)) {}

PixelBudget::Charge& PixelBudget::Charge::operator=(Charge&& other) noexcept {
  if (this != &other) {
    // The current share is returned before the other's is taken over, so no pixels are counted
    // twice.
    give_back();
    budget_ = std::move(other.budget_);
    pixels_ = std::exchange(other.pixels_, 0);
  }
  return *this;
}

void PixelBudget::Charge::give_back() {
  if (budget_) budget_->left_ += pixels_;
  budget_.reset();
  pixels_ = 0;
}

std::shared_ptr<PixelBudget> PixelBudget::of_archive(std::u16string_view archive_path) {
  const Cache::User user;
  return user.find_or_make(std::u16string(archive_path), [] { return std::make_shared<PixelBudget>(skin_pixels); });
}

}  // namespace skinner
