/*
 * Tests the missing-question log. MissingText flattens an OCR reading to one line. NotedMissing
 * looks at the current file's text and decides whether to append a CRLF-ended "time, tab, text"
 * line and when to move a full file to old. NoteMissingQuestion does the same on disk in a folder
 * and reports whether it wrote, and CountMissingQuestions tallies lines across files. Line builds
 * the exact line form all of these produce.
 */
#include "bank/missing_questions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"

namespace yz {
namespace {

// A fixed time keeps the expected file contents exact.
constexpr char kTime[] = "2026-12-14 11:05:03";

std::string Line(const std::string& text, const char* time = kTime) { return std::string(time) + "\t" + text + "\r\n"; }

TEST(MissingQuestionsTest, TheReadingOnOneLine) {
  struct Case {
    std::string reading, text;
  } cases[] = {
      {"太阳系中体积最小的行星是哪一颗？", "太阳系中体积最小的行星是哪一颗？"},
      {"第3题：一斤等于多少克？\r\nA.250克 B.500克\r\nC.1000克\tD.50克\r\n",
       "第3题：一斤等于多少克？ A.250克 B.500克 C.1000克 D.50克"},
      {"  两行\n\n之间  ", "两行 之间"},
      // A trail byte that is ASCII is part of its character, never a blank.
      {"\x81\x20\x81\x09", "\x81\x20\x81\x09"},
      {" \r\n\t ", ""},
      {"", ""},
  };
  // Every run of CR, LF, tab or space becomes one space, and the ends are trimmed, so an all-blank
  // reading gives an empty text.
  for (const Case& c : cases) EXPECT_EQ(MissingText(c.reading), c.text) << c.reading;
}

TEST(MissingQuestionsTest, WhatTheFilesHoldAfterANote) {
  const std::string q = "长江发源于哪座山脉？";
  // q is followed by kMissingRecentLines other lines, which puts it just outside the window
  // checked for repeats, so it is noted again.
  std::string recent;  // q, then kMissingRecentLines others
  recent += Line(q);
  for (size_t i = 0; i < kMissingRecentLines; ++i) recent += Line("题" + std::to_string(i));
  // One line of kMissingFileLimit - 10 letters plus its time makes the file full. Noting q moves
  // it whole to old, and current starts over with q's line alone.
  const std::string full = Line(std::string(kMissingFileLimit - 10, 'x'));
  struct Case {
    const char* name;
    std::string file, text;
    bool noted;
    std::string current;
    std::optional<std::string> old;
  } cases[] = {
      {"a first note", "", q, true, Line(q), std::nullopt},
      {"after others", Line("甲"), q, true, Line("甲") + Line(q), std::nullopt},
      {"seen last", Line("甲") + Line(q), q, false, "", std::nullopt},
      {"seen among the last lines", Line(q) + Line("甲"), q, false, "", std::nullopt},
      {"seen before the last lines", recent, q, true, recent + Line(q), std::nullopt},
      {"a last line cut short", Line("甲").substr(0, 22), q, true, Line("甲").substr(0, 22) + "\r\n" + Line(q),
       std::nullopt},
      {"lines ended by LF alone", std::string(kTime) + "\t" + q + "\n", q, false, "", std::nullopt},
      {"nothing read", Line("甲"), "", false, "", std::nullopt},
      {"a full file starts anew", full, q, true, Line(q), full},
  };
  for (const Case& c : cases) {
    const auto files = NotedMissing(c.file, kTime, c.text);
    ASSERT_EQ(files.has_value(), c.noted) << c.name;
    // No value means nothing to write: the text was blank, or it already appears among the last
    // lines, even when those end in LF alone.
    if (!files) continue;
    EXPECT_EQ(files->current, c.current) << c.name;
    // old is set only when the file rolled over. When a last line lacks its CRLF, one is added
    // before the new line.
    EXPECT_EQ(files->old, c.old) << c.name;
  }
}

TEST(MissingQuestionsTest, NotedInTheFolder) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "yz-missing-questions";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string();
  EXPECT_TRUE(NoteMissingQuestion(dir, kTime, "一斤等于多少克？\r\nA.250克 B.500克"));
  // The second reading matches the first once flattened, so the file keeps a single line.
  EXPECT_FALSE(NoteMissingQuestion(dir, kTime, "一斤等于多少克？ A.250克 B.500克"));  // the same text
  EXPECT_FALSE(NoteMissingQuestion(dir, kTime, "\r\n"));
  EXPECT_EQ(ReadWholeFile(PathIn(dir, kMissingFileName)), Line("一斤等于多少克？ A.250克 B.500克"));
  // A folder that cannot be written to: nothing, and no throw.
  EXPECT_FALSE(NoteMissingQuestion(PathIn(dir, "no-such-folder"), kTime, "长江发源于哪座山脉？"));
  std::filesystem::remove_all(folder);
}

TEST(MissingQuestionsTest, CountedMostOftenFirst) {
  const std::vector<std::string> files = {
      Line("乙") + Line("甲") + Line("乙"),
      "\r\n" + Line("丙") + "no tab here\r\n" + Line("甲", "2026-12-15 09:00:00") + Line("乙"),
  };
  // Counts merge by text, whatever the time. Blank lines and lines without a tab are skipped, and
  // the most frequent come first: 乙 2+1=3, 甲 1+1=2, 丙 1.
  const std::vector<MissingQuestion> counted = CountMissingQuestions(files);
  ASSERT_EQ(counted.size(), 3u);
  EXPECT_EQ(counted[0].text, "乙");
  EXPECT_EQ(counted[0].count, 3u);
  EXPECT_EQ(counted[1].text, "甲");
  EXPECT_EQ(counted[1].count, 2u);
  EXPECT_EQ(counted[2].text, "丙");
  EXPECT_EQ(counted[2].count, 1u);
}

}  // namespace
}  // namespace yz
