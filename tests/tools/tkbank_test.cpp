// tkbank on real files: the committed sample, generated text and bad input.
#include "tkbank/tkbank.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#ifdef _WIN32
#include "support/bank_signing_win.h"
#else
#include <sys/stat.h>
#endif

#include "bank/bank_file.h"
#include "bank/question_bank.h"
#include "bank/search.h"
#include "base/base64.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "near/near_match.h"
#include "tkbank/signing.h"
#include "update/bank_signature.h"
#include "update/update.h"

namespace yz {
namespace {

// Exit code and everything one run wrote to its two streams, kept as whole strings so a test can
// compare them exactly or search them.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs the tool in this process on an argument list that starts with the command, with no program
// name, and captures what it writes in string streams.
Outcome Tkbank(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = RunTkbank(args, out, err);
  return {code, out.str(), err.str()};
}

// Paths as tkbank takes them: UTF-8, and GBK for the file facilities.
std::string Utf8Path(const std::string& name) { return GbkToUtf8(RunDirectory() + "/" + name); }
// The same path left in GBK, for the file calls the tests make themselves: ReadWholeFile,
// WriteWholeFile, std::remove and stat.
std::string GbkPath(const std::string& name) { return RunDirectory() + "/" + name; }

// A packed bank whose directory name is not ASCII, so its UTF-8 and GBK paths differ in bytes;
// kSamplePlain holds the text it unpacks to.
const std::string kSampleBank = "sample/库/tk.txt";
const std::string kSamplePlain = "sample/bank.txt";

TEST(TkbankTest, TheCommittedSampleBankHoldsTheSampleText) {
  // unpack prints the decoded text with nothing added, so it must equal the plain file byte for
  // byte.
  const Outcome unpacked = Tkbank({"unpack", Utf8Path(kSampleBank)});
  ASSERT_EQ(unpacked.code, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, ReadWholeFile(GbkPath(kSamplePlain)));
  const Outcome info = Tkbank({"info", Utf8Path(kSampleBank)});
  EXPECT_NE(info.out.find("entries: 60\nempty pieces: 0\n"), std::string::npos) << info.out;
}

TEST(TkbankTest, PackThenUnpackGivesTheInputBack) {
  std::mt19937 random(7);
  std::string generated;
  // ASCII, the '#' sign, a CRLF line end, and full-width digits and punctuation, each written in
  // GBK and converted to UTF-8 before it is appended.
  const char* pieces[] = {"#", "\r\n", "abc", "１２", "？"};
  for (int i = 0; i < 5000; ++i) {
    if (random() % 4 == 0) {
      generated += GbkToUtf8(pieces[random() % 5]);
    } else {  // any GB2312 ideograph
      // The lead byte runs from 0xB0 to 0xD6 and the trail byte from 0xA1 to 0xFE; for example,
      // random values 3 and 10 give the pair 0xB3 0xAB.
      generated += GbkToUtf8(std::string{char(0xB0 + random() % 0x27), char(0xA1 + random() % 94)});
    }
  }
  // The file holds UTF-8, which is the form pack reads and the form unpack prints back unless
  // --gbk asks for GBK.
  ASSERT_TRUE(WriteWholeFile(GbkPath("generated.txt"), generated));
  for (const std::string& plain : {std::string("sample/bank.txt"), std::string("generated.txt")}) {
    const Outcome pack = Tkbank({"pack", Utf8Path(plain), "--version", "2026.1", "-o", Utf8Path("packed.txt")});
    ASSERT_EQ(pack.code, 0) << pack.err;
    // Default unpack output must equal the UTF-8 input exactly; with --gbk it must equal the same
    // text converted to GBK.
    EXPECT_EQ(Tkbank({"unpack", Utf8Path("packed.txt")}).out, ReadWholeFile(GbkPath(plain))) << plain;
    EXPECT_EQ(Tkbank({"unpack", Utf8Path("packed.txt"), "--gbk"}).out,
              Utf8ToGbk(ReadWholeFile(GbkPath(plain))));
    EXPECT_EQ(BankFileVersion(ReadWholeFile(GbkPath("packed.txt"))), "2026.1");
  }
}

// The tool's search must print what SearchWithNearMatches gives on the same bank, converted to
// UTF-8 with one newline added, for each kind of query listed.
TEST(TkbankTest, SearchAndKeyAgreeWithTheToolsSearch) {
  // Decodes the packed bank into plain text and builds a new snapshot from it on each call.
  auto fresh = [] { return BankSnapshot::FromPlainText(DecodeBankFile(ReadWholeFile(GbkPath(kSampleBank)))); };
  for (const std::string query : {"长江", "cj", "H2O", "zh", "答案", "a", "不在库中", "人体最大的器宫是什么？"}) {
    const auto expected = SearchWithNearMatches(*fresh(), query);
    EXPECT_EQ(Tkbank({"search", Utf8Path(kSampleBank), GbkToUtf8(query)}).out, GbkToUtf8(expected->text) + "\n")
        << GbkToUtf8(query);
    const auto all = SearchWithNearMatches(*fresh(), query, {.limit = SIZE_MAX});
    EXPECT_EQ(Tkbank({"search", Utf8Path(kSampleBank), GbkToUtf8(query), "--all"}).out, GbkToUtf8(all->text) + "\n");
  }
  // A misread question shows its near matches under their heading.
  const Outcome near = Tkbank({"search", Utf8Path(kSampleBank), GbkToUtf8("人体最大的器宫是什么？")});
  // The query differs from the bank's question in one character, so the output opens with the
  // near-match heading followed by the bank's question.
  EXPECT_TRUE(near.out.starts_with(GbkToUtf8(kNearMatchHeading) + GbkToUtf8("人体最大的器官"))) << near.out;
  // key maps each Chinese character to one lower-case letter (here 行 gives x) and makes the
  // full-width digit and colon ASCII, so seven characters give d3t:xcl.
  EXPECT_EQ(Tkbank({"key", GbkToUtf8("第３题：行长乐")}).out, "d3t:xcl\n");
  // After "--" a query may begin with "-", as a line read from the screen may.
  const std::string dashed = "-- 长江是中国第一长河";
  // The query itself starts with "--"; the separate "--" before it ends the options, so the query
  // stays one positional argument.
  const Outcome found = Tkbank({"search", Utf8Path(kSampleBank), "--", GbkToUtf8(dashed)});
  EXPECT_EQ(found.out, GbkToUtf8(SearchWithNearMatches(*fresh(), dashed)->text) + "\n");
  EXPECT_NE(found.out.find(GbkToUtf8("长江是中国第一长河")), std::string::npos) << found.out;
  // The first --all is the option, and the one after "--" is the query text; the run must exit
  // with 0.
  EXPECT_EQ(Tkbank({"search", Utf8Path(kSampleBank), "--all", "--", "--all"}).code, 0);
}

// Recognised text with its options, as a maintainer pastes it: the question
// part is searched, and the option the first entry answers is marked above.
TEST(TkbankTest, SearchMarksTheOptionOfAQueryWithOptions) {
  auto fresh = [] { return BankSnapshot::FromPlainText(DecodeBankFile(ReadWholeFile(GbkPath(kSampleBank)))); };
  // query is the pasted text with its options, question is the part before them, and mark is the
  // line expected above the results, empty when no option gives the first entry's answer.
  struct Case {
    std::string query;  // GBK
    std::string question;
    std::string mark;
  } cases[] = {
      {"一年有多少个节气？ A.12个 B.24个 C.36个", "一年有多少个节气？", "选B：24个\r\n"},
      {"下列哪种动物是哺乳动物？\nA、海豚\nB、鲨鱼\nC、金枪鱼", "下列哪种动物是哺乳动物？", "选A：海豚\r\n"},
      {"一年有多少个节气？ A.12个 B.36个", "一年有多少个节气？", ""},
  };
  // In the first case the first entry's answer is the 24 option, B, so B is marked; the third case
  // offers only 12 and 36, so nothing is marked.
  for (const Case& c : cases) {
    const auto expected = SearchWithNearMatches(*fresh(), c.question);
    ASSERT_FALSE(expected->entries.empty()) << GbkToUtf8(c.question);
    // The mark line comes first, then the library's search of the question part alone.
    EXPECT_EQ(Tkbank({"search", Utf8Path(kSampleBank), GbkToUtf8(c.query)}).out,
              GbkToUtf8(c.mark + expected->text) + "\n")
        << GbkToUtf8(c.query);
  }
}

// The build tree's key pairs (tests/support/make-test-bank-keys.sh).
std::string KeyPath(const std::string& name) { return GbkToUtf8(std::string(YZ_TEST_BANK_KEYS) + "/" + name); }

// r and s over the bytes with a build-tree key, as `tkbank sign` makes them:
// OpenSSL natively; in tkbank.exe's build, which cannot sign, the system's
// cryptography.
std::string SignedWith(std::string_view bytes, const std::string& pair = "trusted") {
#ifdef _WIN32
  return test::SignWithTestKey(bytes, pair);
#else
  return SignBytes(bytes, KeyPath(pair + "-private.pem")).signature;
#endif
}

// Writes the signature file `tkbank sign` would write beside the bank.
void WriteSignature(const std::string& bankName, const std::string& pair = "trusted") {
  ASSERT_TRUE(WriteWholeFile(GbkPath(bankName + ".sig"), EncodeBase64(SignedWith(ReadWholeFile(GbkPath(bankName)), pair)) + "\n"));
}

// Raw public key of the trusted pair; the optional is dereferenced without a check, so the PEM
// file must parse.
std::string TrustedKey() { return *PublicKeyFromPem(ReadWholeFile(std::string(YZ_TEST_BANK_KEYS) + "/trusted-public.pem")); }

TEST(TkbankTest, KeygenWritesAKeyPairAndNeverOverwritesOne) {
  // Removes files left by an earlier run, because keygen refuses when they exist, as the second
  // call below shows.
  std::remove(GbkPath("made-private.pem").c_str());
  std::remove(GbkPath("made-public.pem").c_str());
  const std::vector<std::string> keygen = {"keygen", "--key", Utf8Path("made-private.pem"), "--public-key",
                                           Utf8Path("made-public.pem")};
  const Outcome made = Tkbank(keygen);
  // A build that cannot sign refuses keygen with code 2 and a message, and the test stops there.
  if (!CanSign()) {
    EXPECT_EQ(made.code, 2);
    EXPECT_NE(made.err.find("cannot sign"), std::string::npos) << made.err;
    GTEST_SKIP() << "this build checks signatures only";
  }
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string privateKey = ReadWholeFile(GbkPath("made-private.pem"));
  const std::optional<std::string> publicKey = PublicKeyFromPem(ReadWholeFile(GbkPath("made-public.pem")));
  ASSERT_TRUE(publicKey);
#ifndef _WIN32
  // Only the owner may read and write the private key, so its permission bits must be exactly
  // 0600.
  struct stat info {};
  ASSERT_EQ(stat(GbkPath("made-private.pem").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
  // What the new private key signs, the new public key checks.
  const std::string bank = ReadWholeFile(GbkPath(kSampleBank));
  // Signs with the new private key directly; on success the error is empty and the reported public
  // key equals the one keygen wrote.
  const Signature signature = SignBytes(bank, Utf8Path("made-private.pem"));
  ASSERT_EQ(signature.error, "");
  EXPECT_EQ(signature.publicKey, *publicKey);
  EXPECT_TRUE(VerifySignature(bank, signature.signature, *publicKey));
  // A second keygen over the same files changes nothing.
  const Outcome again = Tkbank(keygen);
  EXPECT_EQ(again.code, 2);
  EXPECT_NE(again.err.find("never overwritten"), std::string::npos) << again.err;
  EXPECT_EQ(ReadWholeFile(GbkPath("made-private.pem")), privateKey);
}

// check, sign and announce use the tool's own acceptance of a downloaded
// bank, and announce checks the signature as the tool will.
TEST(TkbankTest, CheckSignAndAnnounceForPublishing) {
  const Outcome check = Tkbank({"check", Utf8Path(kSampleBank)});
  EXPECT_EQ(check.code, 0) << check.err;
  EXPECT_NE(check.out.find("60 entries"), std::string::npos) << check.out;

  const std::string bank = ReadWholeFile(GbkPath(kSampleBank));
  ASSERT_TRUE(WriteWholeFile(GbkPath("publish.txt"), bank));
  // With any old signature gone, the one announce reads can only have been written in this run.
  std::remove(GbkPath("publish.txt.sig").c_str());
  // When this build can sign, tkbank sign writes publish.txt.sig and names it; otherwise
  // WriteSignature writes that file, so announce runs either way.
  if (CanSign()) {
    const Outcome sign = Tkbank({"sign", Utf8Path("publish.txt"), "--key", KeyPath("trusted-private.pem")});
    ASSERT_EQ(sign.code, 0) << sign.err;
    EXPECT_NE(sign.out.find("publish.txt.sig"), std::string::npos) << sign.out;
  } else {
    WriteSignature("publish.txt");
  }
  const std::vector<std::string> announce = {"announce", Utf8Path("publish.txt"), "--url",
                                             "https://example.com/banks/tk.txt", "--public-key",
                                             KeyPath("trusted-public.pem")};
  const Outcome announced = Tkbank(announce);
  ASSERT_EQ(announced.code, 0) << announced.err;
  const std::string version = BankFileVersion(bank);
  // The decoded signature, encoded again, must appear in the third line; each line is name=value
  // followed by '#' and CRLF, in GBK converted to UTF-8.
  const std::string signature = *DecodeBase64(ReadWholeFile(GbkPath("publish.txt.sig")));
  EXPECT_EQ(announced.out, GbkToUtf8("版本=" + version + "#\r\n地址=https://example.com/banks/tk.txt#\r\n签名=" +
                                     EncodeBase64(signature) + "#\r\n"));
  // The tool reads the page it makes and takes the bank it announces; not
  // a bank changed by a byte.
  const auto page = ReadAnnouncementPage(announced.out);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->version, version);
  EXPECT_EQ(page->address, "https://example.com/banks/tk.txt");
  // Checks against the trusted public key in the form CheckDownloadedBank takes; nullopt from that
  // call means the bank is accepted.
  const SignatureCheck verify = [](std::string_view bytes, std::string_view s) {
    return VerifySignature(bytes, s, TrustedKey());
  };
  EXPECT_EQ(CheckDownloadedBank(bank, *page, verify), std::nullopt);
  // Still a bank, one byte of its text changed.
  std::string tampered = bank;
  // The byte after the last comma becomes '1' if it was '0' and '0' otherwise, so '5' becomes '0';
  // the file still passes BankFileProblem, so only the signature can refuse it.
  const size_t digit = tampered.rfind(',') + 1;
  tampered[digit] = tampered[digit] == '0' ? '1' : '0';
  ASSERT_EQ(BankFileProblem(tampered), "");
  EXPECT_EQ(CheckDownloadedBank(tampered, *page, verify), DownloadResult::kBadSignature);

  // Refusals: nothing is printed for the page.
  ASSERT_TRUE(WriteWholeFile(GbkPath("cut.txt"), bank.substr(0, bank.size() / 2)));
  ASSERT_TRUE(WriteWholeFile(GbkPath("page.txt"), "<html>404</html>"));
  ASSERT_TRUE(WriteWholeFile(GbkPath("other.txt"), bank));
  WriteSignature("other.txt", "other");
  ASSERT_TRUE(WriteWholeFile(GbkPath("changed.txt"), bank));
  // Signs the original bytes, then writes the tampered text over them, so the .sig no longer
  // matches the file.
  WriteSignature("changed.txt");
  ASSERT_TRUE(WriteWholeFile(GbkPath("changed.txt"), tampered));
  ASSERT_TRUE(WriteWholeFile(GbkPath("unsigned.txt"), bank));
  std::remove(GbkPath("unsigned.txt.sig").c_str());
  const auto announcing = [&](const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"announce", Utf8Path(name), "--url", "https://example.com/tk.txt"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::vector<std::string> trusted = {"--public-key", KeyPath("trusted-public.pem")};
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // The acceptance check's words, as the tool's tool tip gives them.
      {{"check", Utf8Path("cut.txt")}, GbkToUtf8("题目部分没有结尾")},
      {{"check", Utf8Path("page.txt")}, GbkToUtf8("文件里没有题目部分")},
      {{"check", Utf8Path("missing.txt")}, GbkToUtf8("文件是空的")},
      {{"sign", Utf8Path("publish.txt")}, "--key"},
      {{"announce", Utf8Path("publish.txt")}, "--url"},
      {{"announce", Utf8Path("publish.txt"), "--url", "ftp://example.com/tk.txt"}, "http://"},
      {{"announce", Utf8Path("publish.txt"), "--url", "https://example.com/a\tb.txt"}, "control"},
      {announcing("cut.txt", trusted), GbkToUtf8("题目部分没有结尾")},
      {announcing("unsigned.txt", trusted), "tkbank sign"},
      {announcing("other.txt", trusted), "does not verify"},
      {announcing("changed.txt", trusted), "does not verify"},
      // This build trusts the repository's key, whose private half nobody has.
      {announcing("publish.txt"), "this build's key"},
      {announcing("publish.txt", {"--public-key", KeyPath("rsa-public.pem")}), "no P-256 public key"},
  };
  // Without signing, sign refuses even when given a key, so cases[3] becomes that call and expects
  // the "cannot sign" message instead.
  if (!CanSign()) {
    cases[3] = {{"sign", Utf8Path("publish.txt"), "--key", KeyPath("trusted-private.pem")}, "cannot sign"};
  }
  // Each refusal exits with code 2, names its reason on standard error and writes nothing to
  // standard output.
  for (const auto& c : cases) {
    const Outcome run = Tkbank(c.args);
    EXPECT_EQ(run.code, 2) << c.args[1];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[1] << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Every address announce accepts comes back from its page as it announced
// it; one it had to escape, it names.
TEST(TkbankTest, AnnouncedAddressesComeBackFromThePage) {
  ASSERT_TRUE(WriteWholeFile(GbkPath("round.txt"), ReadWholeFile(GbkPath(kSampleBank))));
  WriteSignature("round.txt");
  struct Case {
    std::string url;
    std::string announced;
  } cases[] = {
      {"https://example.com/banks/tk-2026.12.2.txt", "https://example.com/banks/tk-2026.12.2.txt"},
      {"http://example.com/tk.txt?v=2&x=%41", "http://example.com/tk.txt?v=2&x=%41"},
      {"http://example.com/new%20bank.txt", "http://example.com/new%20bank.txt"},
      {"http://example.com/new bank.txt", "http://example.com/new%20bank.txt"},
      {"http://example.com/tk#2.txt", "http://example.com/tk%232.txt"},
      {"http://example.com/100%.txt", "http://example.com/100%25.txt"},
      {GbkToUtf8("http://example.com/题库.txt"), "http://example.com/%E9%A2%98%E5%BA%93.txt"},
  };
  for (const Case& c : cases) {
    const Outcome run =
        Tkbank({"announce", Utf8Path("round.txt"), "--url", c.url, "--public-key", KeyPath("trusted-public.pem")});
    ASSERT_EQ(run.code, 0) << c.url << ": " << run.err;
    const auto page = ReadAnnouncementPage(run.out);
    ASSERT_TRUE(page) << c.url;
    EXPECT_EQ(page->address, c.announced) << c.url;
    // announce writes the escaped address to standard error only when it differs from the one
    // given: a space turned into %20 is named, while an address already escaped is not.
    EXPECT_EQ(run.err.find(c.announced) != std::string::npos, c.announced != c.url) << c.url << ": " << run.err;
  }
}

// The tool offers a bank only when its version is newer than the player's:
// announce warns when it is not newer than the bank named with --current,
// and prints the page's lines all the same.
TEST(TkbankTest, AnnounceWarnsOfAVersionNotNewerThanTheCurrentBank) {
  // A one-entry bank signed with the trusted key, announced against each current version below.
  ASSERT_TRUE(WriteWholeFile(GbkPath("next.txt"), EncodeBankFile("题目？ 答案：甲", "2026.12.10")));
  WriteSignature("next.txt");
  struct Case {
    const char* current;  // the version of the bank given with --current
    bool warns;
  } cases[] = {
      {"2026.12.9", false}, {"2026.11.30", false}, {"", false},         {"2026.12.10", true},
      {"2026.12.010", true}, {"2026.12.11", true}, {"2026.12.10.1", true}, {"2027", true},
  };
  // A smaller last or middle part gives no warning, and neither does an empty version; an equal
  // version (including 010 written for 10), a larger last or first part, or an added fourth part
  // all warn.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(GbkPath("current.txt"), EncodeBankFile("题目？ 答案：乙", c.current)));
    const Outcome run = Tkbank({"announce", Utf8Path("next.txt"), "--url", "https://example.com/tk.txt",
                                "--public-key", KeyPath("trusted-public.pem"), "--current", Utf8Path("current.txt")});
    EXPECT_EQ(run.code, 0) << c.current << ": " << run.err;
    EXPECT_TRUE(run.out.starts_with(GbkToUtf8("版本=2026.12.10#"))) << c.current << ": " << run.out;
    EXPECT_EQ(run.err.find("not newer") != std::string::npos, c.warns) << c.current << ": " << run.err;
  }
  // Without --current nothing is compared.
  EXPECT_EQ(Tkbank({"announce", Utf8Path("next.txt"), "--url", "https://example.com/tk.txt", "--public-key",
                    KeyPath("trusted-public.pem")})
                .err,
            "");
}

// The questions of the files "未收录.txt", most often read first; with
// --bank, without those the bank finds now, a misread one or one read with
// its options too.
TEST(TkbankTest, MissingDraftsTheQuestionsTheBankLacks) {
  // Each line is a timestamp, a tab and a recognised question; one question appears twice in the
  // first file and once in the second.
  const std::string first = "2026-12-14 10:00:00\t月球绕地球一周要多少天？\r\n"
                            "2026-12-14 10:01:00\t人体最大的器宫是什么？\r\n"
                            "2026-12-14 10:02:00\t月球绕地球一周要多少天？\r\n";
  const std::string second = "2026-12-15 09:00:00\t一斤等于多少克？ A.250克 B.500克 C.1000克\r\n"
                             "2026-12-15 09:01:00\t火星有几颗卫星？\r\n"
                             "2026-12-15 09:02:00\t月球绕地球一周要多少天？\r\n";
  ASSERT_TRUE(WriteWholeFile(GbkPath("未收录.txt"), first));
  ASSERT_TRUE(WriteWholeFile(GbkPath("未收录.old.txt"), second));
  const Outcome all = Tkbank({"missing", Utf8Path("未收录.txt"), Utf8Path("未收录.old.txt")});
  EXPECT_EQ(all.code, 0) << all.err;
  // Counts over both files, with the question seen three times first; the questions seen once
  // follow in the order the files give them.
  EXPECT_EQ(all.out, GbkToUtf8("3\t月球绕地球一周要多少天？\n1\t人体最大的器宫是什么？\n"
                               "1\t一斤等于多少克？ A.250克 B.500克 C.1000克\n1\t火星有几颗卫星？\n"));
  const Outcome lacking = Tkbank({"missing", Utf8Path("未收录.txt"), Utf8Path("未收录.old.txt"), "--bank",
                                  Utf8Path(kSampleBank)});
  EXPECT_EQ(lacking.code, 0) << lacking.err;
  // The sample bank answers the misread question through its near match and the one with options
  // through its question part, so two questions remain, with their counts unchanged.
  EXPECT_EQ(lacking.out, GbkToUtf8("3\t月球绕地球一周要多少天？\n1\t火星有几颗卫星？\n"));
  EXPECT_EQ(Tkbank({"missing", Utf8Path("no-such-file.txt")}).code, 2);
  EXPECT_EQ(Tkbank({"missing"}).code, 2);
}

TEST(TkbankTest, BadInputGivesAMessageAndExitCode2) {
  ASSERT_TRUE(WriteWholeFile(GbkPath("emoji.txt"), "ok\n#x" + std::string(reinterpret_cast<const char*>(u8"😀"))));
  ASSERT_TRUE(WriteWholeFile(GbkPath("badutf8.txt"), "ok\xFF"));
  ASSERT_TRUE(WriteWholeFile(GbkPath("zero.txt"), std::string("a\0b", 3)));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "usage:"},
      {{"frobnicate"}, "unknown command"},
      {{"unpack"}, "wrong number of arguments"},
      {{"unpack", Utf8Path("missing.txt")}, "cannot read"},
      {{"unpack", Utf8Path(kSamplePlain)}, "field"},  // a plain text has no "tk：" field
      {{"search", Utf8Path(kSampleBank), "x", "--gbk"}, "unknown option --gbk"},
      {{"pack", Utf8Path(kSamplePlain), "-o"}, "-o needs a value"},
      {{"pack", Utf8Path(kSamplePlain), "-o", Utf8Path("x.txt")}, "--version"},
      {{"pack", Utf8Path(kSamplePlain), "--version", "1#2", "-o", Utf8Path("x.txt")}, "cannot hold"},
      {{"pack", Utf8Path("emoji.txt"), "--version", "1", "-o", Utf8Path("x.txt")}, "line 2 column 3"},
      {{"pack", Utf8Path("badutf8.txt"), "--version", "1", "-o", Utf8Path("x.txt")}, "line 1 column 3: invalid UTF-8"},
      {{"pack", Utf8Path("zero.txt"), "--version", "1", "-o", Utf8Path("x.txt")}, "zero byte"},
      {{"key", "\xC3"}, "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    const Outcome run = Tkbank(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(run.code, 2) << what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(run.out, "") << what;
  }
  // Reading x.txt must give nothing, so no pack case wrote it.
  EXPECT_EQ(ReadWholeFile(GbkPath("x.txt")), "");  // nothing was written
}

}  // namespace
}  // namespace yz
