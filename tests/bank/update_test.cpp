// The pieces of the bank update that decide: which addresses are downloaded,
// what the announcement page says, which downloaded files may replace the
// bank, and the progress bar's position.
#include "bank/update.h"

#include <gtest/gtest.h>

#include <string>

#include "bank/bank_file.h"
#include "toolkit/runtime.h"

namespace yz {
namespace {

TEST(DownloadableAddressTest, Table) {
  struct Case {
    const char* address;
    const char* accepted;  // nullptr: refused
  } cases[] = {
      {"http://example.com/tk.txt", "http://example.com/tk.txt"},
      {"https://example.com:8443/a/tk.txt?v=2", "https://example.com:8443/a/tk.txt?v=2"},
      {"  HTTP://Example.com/tk.txt  ", "HTTP://Example.com/tk.txt"},
      {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
      {"ftp://example.com/tk.txt", nullptr},
      {"file:///C:/Windows/win.ini", nullptr},
      {"C:\\库\\tk.txt", nullptr},
      {"example.com/tk.txt", nullptr},
      {"http://", nullptr},
      {"http:///tk.txt", nullptr},
      {"http://exa mple.com/tk.txt", nullptr},
      {"http://example.com/\ttk.txt", nullptr},
      {"http://example.com/tk.txt\r\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto accepted = DownloadableAddress(c.address);
    if (c.accepted) {
      EXPECT_EQ(accepted.value_or("(refused)"), c.accepted) << c.address;
    } else {
      EXPECT_FALSE(accepted) << c.address << " -> " << *accepted;
    }
  }
}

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
    if (!c.version) {
      EXPECT_FALSE(announcement) << c.name;
      continue;
    }
    ASSERT_TRUE(announcement) << c.name;
    EXPECT_EQ(announcement->version, c.version) << c.name;
    EXPECT_EQ(announcement->address, c.address) << c.name;
  }
  const auto back = ReadAnnouncement(AnnouncementText("2026.12.2", "http://h/tk.txt"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, "2026.12.2");
  EXPECT_EQ(back->address, "http://h/tk.txt");
}

TEST(BankFileProblemTest, AcceptsOnlyWholeBanks) {
  const std::string good = EncodeBankFile("问题一？答案：甲#问题二？答案：乙", "2026.12.2");
  EXPECT_EQ(BankFileProblem(good), "");
  const std::string sample = ReadWholeFile(RunDirectory() + "/sample/库/tk.txt");
  ASSERT_FALSE(sample.empty());
  EXPECT_EQ(BankFileProblem(sample), "");
  // Lower-case digits and line breaks between items are still a bank.
  EXPECT_EQ(BankFileProblem("版本：1#tk：" + std::string("4a,\r\n4B") + "#"), "");

  struct Case {
    const char* name;
    std::string file;
  } bad[] = {
      {"empty", ""},
      {"an error page", "<html><body><h1>404 Not Found</h1></body></html>"},
      {"a page that quotes the marker", "<p>版本：3#</p><p>tk：</p>"},
      {"cut inside the payload", good.substr(0, good.size() / 2)},
      {"cut before the payload", good.substr(0, 12)},
      {"an empty payload", "版本：1#tk：#"},
      {"a payload of separators only", EncodeBankFile("###", "1")},
      {"an item that is no byte", "版本：1#tk：4A,ZZ,4B#"},
      {"an item too long", "版本：1#tk：4A,123#"},
      {"an empty item", "版本：1#tk：4A,,4B#"},
  };
  for (const Case& c : bad) EXPECT_NE(BankFileProblem(c.file), "") << c.name;
}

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
