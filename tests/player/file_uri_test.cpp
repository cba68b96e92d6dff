/*
 * Checks which URIs path_from_file_uri turns into a local path and how it decodes percent escapes.
 * It also checks that paths survive a round trip through file_uri_from_path. The file scheme is
 * accepted in any case, with an empty or localhost host, and any query or fragment is dropped.
 */
#include "player/file_uri.h"

#include <gtest/gtest.h>

#include <optional>

namespace file_uri_test {

TEST(FileUri, ReadsLocalFileUrisAndRefusesTheRest) {
  // Refused: other hosts and schemes, a path not after "//", an empty path, %00, and escapes cut
  // short or not hex.
  const struct {
    const char* uri;
    std::optional<std::u16string> path;
  } cases[] = {
      {"file:///music/a.mp3", u"/music/a.mp3"},
      {"FILE:///music/a.mp3", u"/music/a.mp3"},
      {"file://localhost/music/a.mp3", u"/music/a.mp3"},
      {"file:///music/b%20b%25.wav", u"/music/b b%.wav"},
      {"file:///music/%C3%A9.ogg", u"/music/\u00e9.ogg"},
      {"file:///music/%FF.ogg", u"/music/\xDCFF.ogg"},  // not UTF-8: kept byte for byte
      {"file:///music/a.mp3?x=1#t", u"/music/a.mp3"},
      {"file://elsewhere/music/a.mp3", std::nullopt},
      {"http://example.com/a.mp3", std::nullopt},
      {"file:music/a.mp3", std::nullopt},
      {"file://", std::nullopt},
      {"file:///a%00b", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(player::path_from_file_uri(c.uri), c.path);
  }
}

TEST(FileUri, PathsTravelThereAndBackByteForByte) {
  // These hold space, %, # and ?, which must be escaped, and lone low surrogates, which stand for
  // bytes that are not UTF-8.
  for (const std::u16string& path : {std::u16string(u"/music/a.mp3"), std::u16string(u"/m/b b%#?.wav"),
                                    std::u16string(u"/m/\u00e9\u4e2d.ogg"), std::u16string(u"/m/\xDCFF\xDC80.wav")}) {
    const std::string uri = player::file_uri_from_path(path);
    EXPECT_EQ(player::path_from_file_uri(uri), path) << uri;
  }
  // A space is written as %20.
  EXPECT_EQ(player::file_uri_from_path(u"/m/b b.wav"), "file:///m/b%20b.wav");
}

}  // namespace
