// The pieces of the bank update that decide: what the announcement page
// says, the addresses it announces and their round trip through
// `tkbank announce`, which downloaded files may replace the bank, and the
// progress bar's position.
#include "update/update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <functional>
#include <string>

#include "bank/bank_file.h"
#include "base/base64.h"
#include "base/codepage.h"

namespace yz {
namespace {

// Any 64 bytes serve here, because these tests read the signature from pages and compare it but
// never verify it.
const std::string kSignature(64, 's');
const std::string kSignatureText = EncodeBase64(kSignature);

// Each byte as a percent escape, as some forums serve a post.
std::string PercentEncoded(std::string_view bytes) {
  // For example byte 0x23, the '#' sign, becomes %23; each escape is three characters in
  // upper-case hex, plus the terminator in hex.
  std::string out;
  for (unsigned char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
  }
  return out;
}

// Markers of the form name=value# for version, address and signature, in UTF-8, GBK or
// percent-encoded form, anywhere in the page; the first of each counts.
TEST(ReadAnnouncementPageTest, Table) {
  const std::string sig = "签名=" + kSignatureText + "#";
  struct Case {
    const char* name;
    std::string page;          // bytes as served; GBK literals, so most go through GbkToUtf8
    const char* version;       // nullptr: no announcement
    const char* address = "";  // "" : none the tool downloads
    bool signed_ = true;
  } cases[] = {
      {"plain", GbkToUtf8("<p>版本=2026.12.2#</p><p>地址=http://h/tk.txt#</p><p>" + sig + "</p>"), "2026.12.2",
       "http://h/tk.txt"},
      {"percent-encoded markers", PercentEncoded(GbkToUtf8("版本=7#地址=")) + "https://h/b.txt%23" +
                                      PercentEncoded(GbkToUtf8(sig)), "7", "https://h/b.txt"},
      {"an address with %20", GbkToUtf8("版本=7#地址=http://h/new%20bank.txt#" + sig), "7",
       "http://h/new%20bank.txt"},
      {"an address with a space", GbkToUtf8("版本=7#地址=http://h/new bank.txt #" + sig), "7",
       "http://h/new%20bank.txt"},
      {"an address in Chinese", GbkToUtf8("版本=7#地址=http://h/题库.txt#" + sig), "7",
       "http://h/%E9%A2%98%E5%BA%93.txt"},
      {"a stray 0xFF", "\xFF<p>" + GbkToUtf8("版本=7#地址=http://h/tk.txt#" + sig) + "\xFF", "7", "http://h/tk.txt"},
      {"a cut UTF-8 character before the markers", "\xE7\x89" + GbkToUtf8("版本=7#地址=http://h/tk.txt#" + sig), "7",
       "http://h/tk.txt"},
      {"a zero byte", std::string("<p>\0</p>", 8) + GbkToUtf8("版本=7#地址=http://h/tk.txt#" + sig), "7",
       "http://h/tk.txt"},
      {"a GBK page", "<p>版本=7#</p>中文<p>地址=http://h/tk.txt#" + sig, "7", "http://h/tk.txt"},
      {"a GBK version", "版本=二〇二六年冬#地址=http://h/tk.txt#" + sig, "二〇二六年冬", "http://h/tk.txt"},
      {"address first", GbkToUtf8(sig + "地址=https://h/b.txt#版本=7#"), "7", "https://h/b.txt"},
      {"the first occurrence counts", GbkToUtf8("版本=1#版本=2#地址=http://h/1#地址=http://h/2#" + sig), "1",
       "http://h/1"},
      {"no signature", GbkToUtf8("版本=7#地址=http://h/tk.txt#"), "7", "http://h/tk.txt", false},
      {"a signature a byte short", GbkToUtf8("版本=7#地址=http://h/tk.txt#签名=" + EncodeBase64(std::string(63, 's')) + "#"),
       "7", "http://h/tk.txt", false},
      {"a signature that is no Base64", GbkToUtf8("版本=7#地址=http://h/tk.txt#签名=" + kSignatureText + "!#"), "7",
       "http://h/tk.txt", false},
      {"a signature without its #", GbkToUtf8("版本=7#地址=http://h/tk.txt#签名=" + kSignatureText), "7",
       "http://h/tk.txt", false},
      {"no address", GbkToUtf8("版本=3#" + sig), "3"},
      {"not an http address", GbkToUtf8("版本=3#地址=ftp://h/tk.txt#" + sig), "3"},
      {"an address with a control character", GbkToUtf8("版本=3#地址=http://h/t\tk.txt#" + sig), "3"},
      {"no version", GbkToUtf8("地址=http://h/tk.txt#" + sig), nullptr},
      {"an empty version", GbkToUtf8("版本=#地址=http://h/tk.txt#" + sig), nullptr},
      {"a version without its #", GbkToUtf8("地址=http://h/tk.txt#" + sig + "版本=3"), nullptr},
      {"an error page", "<html>404</html>", nullptr},
      {"an empty page", "", nullptr},
  };
  // A page without a usable version gives no announcement; with one, a missing or refused address
  // reads as "", a missing or malformed signature reads as "", and only a page with both offers a
  // bank. A space before '#' is trimmed, and a space inside the address becomes %20.
  for (const Case& c : cases) {
    const auto announcement = ReadAnnouncementPage(c.page);
    if (!c.version) {
      EXPECT_FALSE(announcement) << c.name;
      continue;
    }
    ASSERT_TRUE(announcement) << c.name;
    EXPECT_EQ(announcement->version, c.version) << c.name;
    EXPECT_EQ(announcement->address, c.address) << c.name;
    EXPECT_EQ(announcement->signature, c.signed_ ? kSignature : "") << c.name;
    EXPECT_EQ(announcement->OffersBank(), c.signed_ && *c.address) << c.name;
  }
}

// The page is read only until it holds the whole announcement: every start
// of a page that holds it reads as the whole page does, and none that cuts
// a value before its "#" holds it.
TEST(HoldsWholeAnnouncementTest, AStartThatHoldsItReadsAsTheWholePage) {
  // lines is the announcement; later is a second, different announcement after it that must not
  // change what is read.
  const std::string lines = "版本=2026.12.2#地址=http://h/tk.txt#签名=" + kSignatureText + "#";
  const std::string later = "版本=2027.1.1#地址=http://h/other.txt#签名=" + EncodeBase64(std::string(64, 't')) + "#";
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"UTF-8", GbkToUtf8("<p>前文</p>" + lines + "<p>后文</p>" + later)},
      {"percent-encoded markers", PercentEncoded(GbkToUtf8("版本=")) + "7%23" + PercentEncoded(GbkToUtf8("地址=")) +
                                      "http://h/tk.txt%23" + PercentEncoded(GbkToUtf8("签名=")) + kSignatureText +
                                      "%23" + GbkToUtf8(later)},
      {"GBK", "<p>前文</p>" + lines + "<p>后文</p>" + later},
      {"signature first", GbkToUtf8("签名=" + kSignatureText + "#<p>地址=http://h/tk.txt#</p>版本=7#" + later)},
  };
  for (const Case& c : cases) {
    const auto whole = ReadAnnouncementPage(c.page);
    ASSERT_TRUE(whole && whole->OffersBank()) << c.name;
    ASSERT_TRUE(HoldsWholeAnnouncement(c.page)) << c.name;
    size_t first = 0;
    // Reads every prefix, from empty to the whole page: once a prefix holds the announcement, each
    // longer one must hold it too and must read as the whole page does.
    for (size_t n = 0; n <= c.page.size(); ++n) {
      const std::string_view start = std::string_view(c.page).substr(0, n);
      if (!HoldsWholeAnnouncement(start)) {
        // A prefix that fails after a shorter one held the announcement stops the test, which
        // reports both lengths.
        ASSERT_EQ(first, 0u) << c.name << ": holds it at " << first << " bytes, not at " << n;
        continue;
      }
      if (first == 0) first = n;
      const auto read = ReadAnnouncementPage(start);
      ASSERT_TRUE(read) << c.name << ": " << n;
      EXPECT_EQ(read->version, whole->version) << c.name << ": " << n;
      EXPECT_EQ(read->address, whole->address) << c.name << ": " << n;
      EXPECT_EQ(read->signature, whole->signature) << c.name << ": " << n;
    }
    // What follows is not needed.
    EXPECT_LT(first, c.page.size()) << c.name;
  }
  // A page without one of the three, or a value without its "#", is read on.
  for (const std::string& page : {GbkToUtf8("版本=7#地址=http://h/tk.txt#"), GbkToUtf8("版本=7#签名=" + kSignatureText + "#"),
                                  GbkToUtf8("地址=http://h/tk.txt#签名=" + kSignatureText + "#"),
                                  GbkToUtf8("版本=7#地址=http://h/tk.txt#签名=" + kSignatureText)}) {
    // Each of these lacks a marker or its final '#', so the reader must keep reading.
    EXPECT_FALSE(HoldsWholeAnnouncement(page)) << page;
  }
}

// As a page arrives, the watch says whole soon after the markers have
// come, in each form pages give them, and never before.
TEST(AnnouncementWatchTest, SaysWholeSoonAfterTheMarkers) {
  // PercentEncoded gives only '%' and hex digits, so lowering A to F changes only the escapes'
  // letters.
  const std::string lines = "版本=7#地址=http://h/tk.txt#签名=" + kSignatureText + "#";
  std::string lowerEscaped = PercentEncoded(GbkToUtf8(lines));
  std::transform(lowerEscaped.begin(), lowerEscaped.end(), lowerEscaped.begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
  struct Case {
    const char* name;
    std::string lines;
    size_t before;  // bytes of the page before them
  } cases[] = {
      {"UTF-8 first", GbkToUtf8(lines), 0},
      {"UTF-8 after 100 KB", GbkToUtf8(lines), 100 * 1024},
      {"UTF-8 after 1 MB", GbkToUtf8(lines), 1024 * 1024},
      {"GBK", lines, 100 * 1024},
      {"percent-encoded", PercentEncoded(GbkToUtf8(lines)), 100 * 1024},
      {"percent-encoded in lower case", lowerEscaped, 100 * 1024},
      {"GBK percent-encoded", PercentEncoded(lines), 100 * 1024},
  };
  for (const Case& c : cases) {
    // The markers come after the case's filler and before 256 KB more, so the page does not end at
    // them.
    const std::string page = std::string(c.before, 'x') + c.lines + std::string(256 * 1024, 'y');
    AnnouncementWatch watch;
    size_t whole = 0;
    // One watch sees prefixes that grow by 1000 bytes, as a download arrives, until it first says
    // whole.
    for (size_t n = 1000; n <= page.size() && whole == 0; n += 1000) {
      if (watch.Whole(std::string_view(page).substr(0, n))) whole = n;
    }
    // That must be the first step at or past the markers' end: with no filler and markers of L
    // bytes, for example, whole lies between L and L + 999.
    EXPECT_GE(whole, c.before + c.lines.size()) << c.name;
    EXPECT_LT(whole, c.before + c.lines.size() + 1000) << c.name;
  }
}

TEST(CompareVersionsTest, Table) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // a against b: -1, 0 or 1
  } cases[] = {
      {"2026.12.10", "2026.12.9", 1},
      {"2026.12.2", "2026.12.1", 1},
      {"2027.1.1", "2026.12.31", 1},
      {"2026.12.1", "2026.12.1", 0},
      {"2026.12.01", "2026.12.1", 0},
      {"10", "9", 1},
      {"123456789012345678901234", "99999999999999999999999", 1},
      {"1.2.1", "1.2", 1},
      {"1.0", "", 1},
      {"", "", 0},
      // A part that is no number comes after every number, and compares as text.
      {"1.2a", "1.10", 1},
      {"1.b", "1.a", 1},
      {"1.a", "1.a", 0},
      {"二〇二六年冬", "2026.12.1", 1},
      {"1..2", "1.0.2", 1},
      {"1.2.", "1.2", 1},
  };
  // From the table: 10 is greater than 9, 01 equals 1, a 24-digit number exceeds a 23-digit one
  // beyond 64 bits, and an extra part, even an empty one as in 1.2., ranks higher.
  for (const Case& c : cases) {
    const auto expected = c.order < 0 ? std::strong_ordering::less
                          : c.order > 0 ? std::strong_ordering::greater
                                        : std::strong_ordering::equal;
    EXPECT_EQ(CompareVersions(c.a, c.b), expected) << c.a << " against " << c.b;
    // The reverse comparison must give the opposite order, and equal stays equal.
    EXPECT_EQ(CompareVersions(c.b, c.a), 0 <=> expected) << c.b << " against " << c.a;
    // IsNewerVersion is true exactly when the result is greater.
    EXPECT_EQ(IsNewerVersion(c.a, c.b), c.order > 0) << c.a << " against " << c.b;
  }
}

TEST(AnnouncedAddressTest, Table) {
  struct Case {
    std::string address;
    const char* announced;  // nullptr: refused
  } cases[] = {
      {"https://example.com/banks/tk-2026.12.2.txt", "https://example.com/banks/tk-2026.12.2.txt"},
      {"  http://h/tk.txt \r\n", "http://h/tk.txt"},
      {"HTTP://h:8080/a/b?v=2&x=%41", "HTTP://h:8080/a/b?v=2&x=%41"},
      {"http://h/a b.txt", "http://h/a%20b.txt"},
      {"http://h/tk#2.txt", "http://h/tk%232.txt"},
      {"http://h/100%.txt", "http://h/100%25.txt"},
      {"http://h/%4", "http://h/%254"},
      {"http://h/%zz", "http://h/%25zz"},
      {"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://h/题库.txt", "http://h/%E9%A2%98%E5%BA%93.txt"},
      {"http://h/a\xB0", nullptr},  // half a character
      {"http://h/a\tb", nullptr},
      {"http://h/a\x7F", nullptr},
      {"ftp://h/tk.txt", nullptr},
      {"file:///C:/tk.txt", nullptr},
      {"http:///tk.txt", nullptr},
      {"http://", nullptr},
      {"h/tk.txt", nullptr},
      {"", nullptr},
  };
  // Accepted addresses are trimmed and escaped: a space becomes %20, '#' becomes %23, and a '%'
  // not followed by two hex digits becomes %25, while %41 and an upper-case scheme stay. A Chinese
  // name becomes escapes. A lone lead byte, a control character or a scheme other than http is
  // refused.
  for (const Case& c : cases) {
    const std::optional<std::string> announced = AnnouncedAddress(c.address);
    if (!c.announced) {
      EXPECT_FALSE(announced) << "address: " << c.address;
      continue;
    }
    ASSERT_TRUE(announced) << "address: " << c.address;
    EXPECT_EQ(*announced, c.announced) << "address: " << c.address;
    // Escaping an announced address again must leave it unchanged.
    EXPECT_EQ(AnnouncedAddress(*announced), announced) << "address: " << c.address;
  }
}

// Every address `tkbank announce` accepts comes back from the page as it
// announced it, whether the forum serves the page as UTF-8 or as GBK:
// addresses with each printable ASCII character, a GBK character and
// escapes in them.
TEST(AnnouncedAddressTest, ComesBackFromThePage) {
  // Escape edge cases, a GBK character and repeated signs, plus each printable ASCII character,
  // each placed inside a path, as a whole path and in a query.
  std::vector<std::string> middles = {"%20", "%25", "%2523", "%", "%4", "%E9%A2%98", "题", "a%41b", "##", "%%"};
  for (int c = 0x20; c < 0x7F; ++c) middles.push_back(std::string(1, static_cast<char>(c)));
  for (const std::string& middle : middles) {
    for (const std::string& address : {"http://h/a" + middle + "b.txt", "https://h:81/" + middle, "http://h/?q=" + middle}) {
      const std::optional<std::string> announced = AnnouncedAddress(address);
      if (!announced) continue;
      // The version holds a '%' too, so it must come back from the page without being read as an
      // escape.
      const std::string text = AnnouncementText("2026%1", *announced, kSignature);
      // The page as a UTF-8 forum would serve it, then as GBK.
      for (const std::string& page : {GbkToUtf8(text), text}) {
        const auto read = ReadAnnouncementPage(page);
        ASSERT_TRUE(read) << "address: " << address;
        EXPECT_EQ(read->address, *announced) << "address: " << address << "\npage: " << page;
        EXPECT_EQ(read->version, "2026%1") << "address: " << address;
        EXPECT_EQ(read->signature, kSignature) << "address: " << address;
      }
    }
  }
}

// A stand-in for the system's ECDSA: the "signature" of a file is 64 bytes
// derived from all of its bytes, so a changed byte changes it.
std::string FakeSignature(std::string_view bytes) {
  std::string signature(64, '\0');
  // Byte i is folded into slot i % 64 as slot * 31 + byte, so for "ab" slot 0 holds 'a', slot 1
  // holds 'b' and the rest stay zero; bytes 0 and 64 share slot 0.
  for (size_t i = 0; i < bytes.size(); ++i) signature[i % 64] = static_cast<char>(signature[i % 64] * 31 + bytes[i]);
  return signature;
}

TEST(CheckDownloadedBankTest, Table) {
  const std::string bank = EncodeBankFile("新题库的题目？ 答案：新#长江发源于哪座山脉？ 答案：唐古拉山脉", "2026.12.2");
  std::string tampered = bank;
  // The middle byte becomes 'A', or 'B' if it already was 'A', so the file always differs from the
  // bank.
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  // Thirty-two bytes: two 15-byte entries in GBK with '#' and a zero byte between them.
  const std::string zero = EncodeBankFile(std::string("题目？ 答案：甲#\0题目？ 答案：乙", 32), "2026.12.2");
  const std::string page = "<html><body>登录后下载</body></html>";
  // Accepts a signature only when it equals FakeSignature of exactly the bytes given.
  const SignatureCheck verify = [](std::string_view bytes, std::string_view signature) {
    return signature == FakeSignature(bytes);
  };
  // An announcement matching the bank's version and address, varied only in its signature.
  const auto announced = [](std::string_view signature) {
    return Announcement{.version = "2026.12.2", .address = "http://h/tk.txt", .signature = std::string(signature)};
  };
  struct Case {
    const char* name;
    std::string file;
    Announcement announcement;
    std::optional<DownloadResult> refusal;
    // The size limit is kLargestBankFile unless a row sets it; a file exactly at the limit is
    // accepted, and one byte over is refused.
    std::uint64_t largest = kLargestBankFile;
  } cases[] = {
      {"the announced bank", bank, announced(FakeSignature(bank)), std::nullopt},
      {"a tampered bank", tampered, announced(FakeSignature(bank)), DownloadResult::kBadSignature},
      {"another file's signature", bank, announced(FakeSignature(page)), DownloadResult::kBadSignature},
      {"no signature", bank, announced(""), DownloadResult::kBadSignature},
      // The signature is checked before the file is read as a bank.
      {"an unsigned page", page, announced(""), DownloadResult::kBadSignature},
      {"a signed page", page, announced(FakeSignature(page)), DownloadResult::kNotABank},
      {"a signed bank cut short", bank.substr(0, bank.size() / 2), announced(FakeSignature(bank.substr(0, bank.size() / 2))),
       DownloadResult::kNotABank},
      {"a zero byte in the text", zero, announced(FakeSignature(zero)), DownloadResult::kNotABank},
      {"a version that differs", EncodeBankFile("题目？ 答案：甲", "2026.12.1"),
       announced(FakeSignature(EncodeBankFile("题目？ 答案：甲", "2026.12.1"))), DownloadResult::kOtherVersion},
      {"just too large", bank, announced(FakeSignature(bank)), DownloadResult::kTooLarge, bank.size() - 1},
      {"just small enough", bank, announced(FakeSignature(bank)), std::nullopt, bank.size()},
  };
  // Each row must be accepted (nullopt) or refused for the reason given: a signed page is not a
  // bank, and a differing version is refused even when signed.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDownloadedBank(c.file, c.announcement, verify, c.largest), c.refusal) << c.name;
  }
  // Without a way to check signatures nothing is accepted.
  EXPECT_EQ(CheckDownloadedBank(bank, announced(FakeSignature(bank)), {}), DownloadResult::kBadSignature);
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
  // The position is the share of maximum on a scale of 0 to 1000, rounded down and held within
  // that range, and 0 when maximum is not positive: 2 of 3 gives 666, 150 of 100 gives 1000, and
  // INT64_MAX - 1 of INT64_MAX gives 999 without overflow.
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadProgress(c.progress, c.maximum), c.position) << c.progress << "/" << c.maximum;
  }
}

}  // namespace
}  // namespace yz
