/*
 * Tests ExpandScriptPattern, which fills a printf-like pattern from a list of text arguments.
 * Accepted directives are checked against three arguments in a table of pattern and expected
 * result. Patterns it must refuse are checked with a single argument, and each must throw an Error
 * whose message quotes the pattern.
 */
#include "core/publish/ScriptPattern.h"

#include <gtest/gtest.h>

#include <array>

#include "core/base/Error.h"

namespace fotoloom {
namespace {

TEST(ScriptPatternTest, FillsTextDirectives) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Worked cases: %% gives one literal percent sign. A width pads on the left ("[%8s]" turns the
  // 5-character a.jpg into 3 spaces plus a.jpg), and '-' pads on the right. Precision cuts (".3"
  // keeps "a.j"), while a width below the length cuts nothing. "%n:" picks argument n, and the
  // next plain %s continues after it: %2:s gives Urk, %0:s gives a.jpg, then %s gives Zomer.
  // "%1:-6s" left-aligns Zomer in 6, adding one space.
  constexpr std::array kCases = {
      Case{"http://site/add.php?foto=%s", "http://site/add.php?foto=a.jpg"},
      Case{"http://site/klaar.php", "http://site/klaar.php"},
      Case{"%s|%s|%s", "a.jpg|Zomer|Urk"},
      Case{"%S", "a.jpg"},
      Case{"100%%/%s", "100%/a.jpg"},
      Case{"naam%%20%s", "naam%20a.jpg"},
      Case{"[%8s]", "[   a.jpg]"},
      Case{"[%-8s]", "[a.jpg   ]"},
      Case{"[%.3s]", "[a.j]"},
      Case{"[%-7.2s]", "[a.     ]"},
      Case{"[%2s]", "[a.jpg]"},
      Case{"%2:s-%0:s-%s", "Urk-a.jpg-Zomer"},
      Case{"%1:-6s!", "Zomer !"},
      Case{"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    // The three arguments are consumed in order by plain %s directives.
    EXPECT_EQ(ExpandScriptPattern(c.pattern, {"a.jpg", "Zomer", "Urk"}), c.expected);
  }
}

TEST(ScriptPatternTest, RefusesOtherDirectivesAndMissingArguments) {
  // A single percent sign before two hexadecimal digits is a directive, and no text one.
  for (const char* pattern : {"http://site/foto%20%s", "%d", "%s%s", "%3:s", "%", "abc%", "%-",
                              "%5", "%.s", "%.5", "%*s", "%1x"}) {
    // With only one argument, "%s%s" runs out and "%3:s" names an index that does not exist; the
    // other patterns are incomplete or are not text directives.
    SCOPED_TRACE(pattern);
    try {
      ExpandScriptPattern(pattern, {"a.jpg"});
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      // The message is the same for every refusal apart from the quoted pattern.
      EXPECT_EQ(std::string(error.what()),
                "Format '" + std::string(pattern) + "' invalid or incompatible with argument");
    }
  }
}

}  // namespace
}  // namespace fotoloom
