// The compiler's refusals stay one line each, whatever the quoted names and values hold:
// a line end or other control character in the source is shown escaped, never printed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/test_support.h"
#include "tools/skin/skin_tool.h"

namespace skin_source_messages_test {

TEST(SkinSourceMessages, ControlCharactersInQuotedValuesAreEscaped) {
  const struct {
    const char* value;  // as written in the XML attribute
    const char* shown;  // as the message quotes it
  } cases[] = {
      {"a&#10;b", "a\\nb"},
      {"a&#13;&#10;b", "a\\r\\nb"},
      {"&#9;tab", "\\ttab"},
      {"x&#1;&#127;y", "x\\x01\\x7Fy"},
  };
  test::TempDir config;
  test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    test::TempDir dir;
    // The picture is not declared: the refusal quotes its name.
    test::write_file(dir.file("skin.xml"), std::string("<skin app=\"Tunewell_1.00\"><form name=\"F\">"
                                                       "<picture key=\"Normal\" picture=\"") +
                                               c.value + "\" rect=\"0 0 1 1\"/></form></skin>");
    std::ostringstream err;
    EXPECT_EQ(skintool::compile_skin(dir.file("skin.xml"), dir.file("skin.skin"), err), 1);
    const std::string text = err.str();
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_NE(text.find(std::string("{") + c.shown + "}"), std::string::npos) << text;
  }
}

}  // namespace skin_source_messages_test
