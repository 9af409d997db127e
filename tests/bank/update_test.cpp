// The pieces of the bank update that decide: which addresses are downloaded,
// what the announcement page says, which downloaded files may replace the
// bank, and the progress bar's position.
#include "bank/update.h"

#include <gtest/gtest.h>

#include <string>

#include "bank/bank_file.h"
#include "toolkit/files.h"

namespace yz {
namespace {

// ReadAnnouncement must find a non-empty 版本= value and an http or https 地址= value, each closed by
// '#', in either order, taking the first occurrence of each; any other page gives no announcement.
TEST(ReadAnnouncementTest, Table) {
  struct Case {
    const char* name;
    std::string page;
    const char* version;  // nullptr: no announcement
    const char* address;
  } cases[] = {
      {"both, in a page", "<p>版本=2026.12.2#</p><p>地址=http://h/tk.txt#</p>", "2026.12.2", "http://h/tk.txt"},
      {"address first", "地址=https://h/b.txt#版本=7#", "7", "https://h/b.txt"},
      {"the first occurrence counts", "版本=1#版本=2#地址=http://h/1#地址=http://h/2#", "1", "http://h/1"},
      {"no version", "地址=http://h/tk.txt#", nullptr, nullptr},
      {"no address", "版本=3#", nullptr, nullptr},
      {"an empty version", "版本=#地址=http://h/tk.txt#", nullptr, nullptr},
      {"a version without its #", "地址=http://h/tk.txt#版本=3", nullptr, nullptr},
      {"not an http address", "版本=3#地址=ftp://h/tk.txt#", nullptr, nullptr},
      {"an empty page", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto announcement = ReadAnnouncement(c.page);
    // A case with no version expects no announcement at all, so its address is never checked.
    if (!c.version) {
      EXPECT_FALSE(announcement) << c.name;
      continue;
    }
    ASSERT_TRUE(announcement) << c.name;
    EXPECT_EQ(announcement->version, c.version) << c.name;
    EXPECT_EQ(announcement->address, c.address) << c.name;
  }
  // Text written by AnnouncementText reads back to the same version and address.
  const auto back = ReadAnnouncement(AnnouncementText("2026.12.2", "http://h/tk.txt"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, "2026.12.2");
  EXPECT_EQ(back->address, "http://h/tk.txt");
}

// DownloadProgress scales progress against maximum onto 0 to 1000, rounding down: 2 of 3 gives
// 666. A maximum of zero or below gives 0, negative progress stays at 0 and progress past the
// maximum stays at 1000. Values past 32 bits still come out right: INT64_MAX - 1 of INT64_MAX
// gives 999, not 1000.
TEST(DownloadProgressTest, Table) {
  struct Case {
    std::int64_t progress, maximum;
    int position;
  } cases[] = {
      {0, 100, 0},     {50, 100, 500},  {100, 100, 1000}, {1, 3, 333},     {2, 3, 666},
      {5, 0, 0},       {-5, 100, 0},    {150, 100, 1000}, {5, -1, 0},
      {4000000000, 8000000000, 500},  // beyond 32 bits
      {INT64_MAX - 1, INT64_MAX, 999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadProgress(c.progress, c.maximum), c.position) << c.progress << "/" << c.maximum;
  }
}

}  // namespace
}  // namespace yz
