// The cache behind pictures and fonts: values shared while held, made afresh once expired,
// and the cache itself alive only while it has users.
#include "skinner/graphics/shared_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shared_cache_test {

using Cache = skinner::SharedCache<int, std::string>;

TEST(SharedCache, SharesLiveValuesWhileItHasUsers) {
  int made = 0;
  auto make = [&] { return std::make_shared<std::string>("value " + std::to_string(++made)); };
  std::shared_ptr<std::string> kept;
  {
    Cache::User user;
    kept = user.find_or_make(1, make);
    const Cache::User copy = user;
    EXPECT_EQ(copy.find_or_make(1, make), kept);
    EXPECT_EQ(*user.find_or_make(2, make), "value 2");  // dropped at once: it expires
    EXPECT_EQ(*user.find_or_make(2, make), "value 3");
    EXPECT_EQ(made, 3);
  }
  // The last user took the cache with it: a value still held elsewhere is not found.
  const Cache::User user;
  EXPECT_NE(user.find_or_make(1, make), kept);
  EXPECT_EQ(made, 4);
}

}  // namespace
