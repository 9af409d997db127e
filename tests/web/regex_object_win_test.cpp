// The regular-expression object over VBScript.RegExp.
#include "web/regex_object_win.h"

#include <gtest/gtest.h>

#include "support/com_balance_win.h"

namespace yz {
namespace {

TEST(RegexObjectTest, MatchesAndGroups) {
  RegexObject regex;
  // A new object has an empty pattern and no matches.
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Execute("a(b)", "xabyab"));
  EXPECT_EQ(regex.GetPattern(), "a(b)");
  EXPECT_EQ(regex.MatchCount(), 2);
  // Match and group indexes start at 1: match 2 is the second "ab", and group 1 of match 1 is "b".
  EXPECT_EQ(regex.MatchText(2), "ab");
  EXPECT_EQ(regex.SubMatchText(1, 1), "b");
  // SubMatchCount gives the number of groups, here only (b).
  EXPECT_EQ(regex.SubMatchCount(), 1);
  // Replace uses the last Execute's pattern and text, and the default global option replaces both
  // "ab"s.
  EXPECT_EQ(regex.Replace("-"), "x-y-");
}

TEST(RegexObjectTest, IndicesOutsideTheListsReadEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.Execute("a(b)", "xabyab"));
  // Index 0, one past the last match and a negative index all read as empty instead of failing.
  for (long match : {0L, 3L, -1L}) EXPECT_EQ(regex.MatchText(match), "") << "match " << match;
  struct Case {
    long match, group;
  };
  // Group 0 reads empty, as do a group past the last one, a missing match and a negative group.
  for (const Case c : {Case{0, 1}, {1, 0}, {1, 2}, {3, 1}, {1, -1}}) {
    EXPECT_EQ(regex.SubMatchText(c.match, c.group), "") << "match " << c.match << " group " << c.group;
  }
}

TEST(RegexObjectTest, Options) {
  RegexObject regex;
  ASSERT_TRUE(regex.Execute("A", "a"));
  EXPECT_EQ(regex.MatchCount(), 1);  // letter case ignored unless asked
  ASSERT_TRUE(regex.Execute("A", "a", {.caseSensitive = true}));
  EXPECT_EQ(regex.MatchCount(), 0);

  // With global off, only the first match is kept, and Replace changes only that one.
  ASSERT_TRUE(regex.Execute("a", "aXa", {.global = false}));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.Replace("-"), "-Xa");

  // Multi-line is on by default, so ^ also matches just after a line feed.
  ASSERT_TRUE(regex.Execute("^b", "a\nb"));
  EXPECT_EQ(regex.MatchCount(), 1);  // multi-line
  ASSERT_TRUE(regex.Execute("^b", "a\nb", {.multiLine = false}));
  EXPECT_EQ(regex.MatchCount(), 0);

  ASSERT_TRUE(regex.Execute("a.b", "a\nb"));
  EXPECT_EQ(regex.MatchCount(), 0);  // a dot does not match a line feed

  // With quoteMarker on, the marker in the pattern stands for a double quote. Without it the
  // marker is taken literally and nothing matches.
  ASSERT_TRUE(regex.Execute("#引号x#引号", "say \"x\""));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Execute("#引号x#引号", "say \"x\"", {.quoteMarker = true}));
  EXPECT_EQ(regex.MatchText(1), "\"x\"");
}

TEST(RegexObjectTest, NoMatchReadsEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.Execute("q(z)", "abc"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexObjectTest, AnInvalidPatternLeavesNothingToRead) {
  RegexObject regex;
  ASSERT_TRUE(regex.Execute("a(b)", "xabyab"));
  // A failed Execute clears the earlier results and the pattern, so nothing from the last good run
  // can be read.
  EXPECT_FALSE(regex.Execute("a(b", "xabyab"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.Replace("-"), "");
}

TEST(RegexObjectTest, AGroupThatTookNoPartIsEmpty) {
  RegexObject regex;
  // In (a)|(b) matched against "b", group 1 took no part. Its text is empty and its position is
  // -2.
  ASSERT_TRUE(regex.Execute("(a)|(b)", "b"));
  EXPECT_EQ(regex.SubMatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchText(1, 2), "b");
  // The position starts at 7, so the -2 below shows the call wrote it.
  long position = 7;
  regex.SubMatchText(1, 1, &position);
  EXPECT_EQ(position, -2);
}

TEST(RegexObjectTest, PositionsCountGbkBytes) {
  RegexObject regex;
  // The engine counts the Chinese characters as one unit each.
  ASSERT_TRUE(regex.Execute("(b)", "中文中文bb"));
  // Positions count bytes from 0. The four GBK characters take 8 bytes, so the first "b" is at 8
  // and the second at 9, while a missing match gives -2.
  ASSERT_EQ(regex.MatchCount(), 2);
  long position = 0;
  EXPECT_EQ(regex.MatchText(1, &position), "b");
  EXPECT_EQ(position, 8);
  EXPECT_EQ(regex.MatchText(2, &position), "b");
  EXPECT_EQ(position, 9);
  EXPECT_EQ(regex.SubMatchText(2, 1, &position), "b");
  EXPECT_EQ(position, 9);
  EXPECT_EQ(regex.MatchText(3, &position), "");
  EXPECT_EQ(position, -2);
  // In the text searched here, the first character takes bytes 0 to 1 and the second 2 to 3, so
  // the captured third character starts at byte 4.
  ASSERT_TRUE(regex.Execute("文(.)", "中文字"));
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), "字");
  EXPECT_EQ(position, 4);
}

TEST(RegexObjectTest, CopyAndDestroy) {
  RegexObject regex;
  ASSERT_TRUE(regex.Execute("a(b)", "xabyab"));
  // The copy is independent: destroying the original leaves the copy's matches and its Replace
  // working.
  RegexObject copy = regex.Copy();
  regex.Destroy();
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(copy.MatchCount(), 2);
  EXPECT_EQ(copy.SubMatchText(2, 1), "b");
  EXPECT_EQ(copy.Replace("-"), "x-y-");
  // A destroyed object runs again.
  ASSERT_TRUE(regex.Execute("y", "xyz"));
  EXPECT_EQ(regex.MatchCount(), 1);
}

TEST(RegexObjectTest, LeavesComAsItFoundIt) {
  // Execute, Copy and the destruction of both objects must leave COM as found, both for a run that
  // succeeds and for one with an invalid pattern.
  const test::ComBalance ran = test::CheckComBalance([] {
    RegexObject regex;
    EXPECT_TRUE(regex.Execute("a", "a"));
    RegexObject copy = regex.Copy();
  });
  EXPECT_EQ(ran.freshThreadAfter, S_OK);
  EXPECT_EQ(ran.sharedThreadAfter, S_FALSE);
  const test::ComBalance failed = test::CheckComBalance([] {
    RegexObject regex;
    EXPECT_FALSE(regex.Execute("(", "a"));
    regex.Destroy();
  });
  EXPECT_EQ(failed.freshThreadAfter, S_OK);
  EXPECT_EQ(failed.sharedThreadAfter, S_FALSE);
}

}  // namespace
}  // namespace yz
