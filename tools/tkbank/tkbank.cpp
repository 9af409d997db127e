/*
 * The command-line bank tool behind RunTkbank. args[0] picks a subcommand, Parse turns the rest
 * into positional arguments and the flags that subcommand allows, and each handler converts
 * between terminal UTF-8 and the bank's GBK. Every problem is thrown as BadInput, which RunTkbank
 * catches in one place to print "tkbank: " and the message and return 2; handlers return 0 on
 * success. Banks are read through ReadBank (the payload field must be present) or AcceptedBank
 * (the tool's download check) and decoded with DecodeBankFile. sign and announce share
 * SignaturePath and check signatures with VerifySignature.
 */
#include "tkbank/tkbank.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "bank/bank_file.h"
#include "bank/missing_questions.h"
#include "bank/pinyin.h"
#include "bank/question_bank.h"
#include "bank/search.h"
#include "base/base64.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "near/near_match.h"
#include "ocr/framed_question.h"
#include "ocr/option_mark.h"
#include "tkbank/signing.h"
#include "update/bank_public_key.h"
#include "update/bank_signature.h"
#include "update/update.h"

namespace yz {
namespace {

constexpr std::string_view kUsage =
    "usage:\n"
    "  tkbank pack PLAIN.txt --version V -o tk.txt   UTF-8 entries separated by \"#\" -> bank file\n"
    "  tkbank unpack tk.txt [--gbk]                  the entries, \"#\"-separated\n"
    "  tkbank search tk.txt [--all] [--] QUERY       the tool's search, near matches included; --all lifts\n"
    "                                                the 300-byte cap; after --, a query may begin with -;\n"
    "                                                a QUERY with options (A.x B.y) searches its question\n"
    "                                                and marks the option to click\n"
    "  tkbank key TEXT                               the pinyin-initials key the search compares with\n"
    "  tkbank info tk.txt                            version, entries (and empty pieces) and sizes\n"
    "  tkbank check tk.txt                           exit 0 when the tool accepts it as a download\n"
    "  tkbank keygen --key PRIVATE.pem --public-key PUBLIC.pem\n"
    "                                                a new key pair for signing banks\n"
    "  tkbank sign tk.txt --key PRIVATE.pem [-o SIG] the bank's signature, into tk.txt.sig\n"
    "  tkbank announce tk.txt --url URL [--signature SIG] [--public-key PUBLIC.pem] [--current OLD.txt]\n"
    "                                                the announcement page's text for that bank, once\n"
    "                                                its signature verifies against the key the tool\n"
    "                                                trusts (this build's, or PUBLIC.pem); warns when its\n"
    "                                                version is not newer than OLD.txt's, the bank players\n"
    "                                                have now (the tool offers only a newer version)\n"
    "  tkbank missing FILE... [--bank tk.txt]        the questions of 未收录.txt files, most often read\n"
    "                                                first, with how often; without those the bank\n"
    "                                                finds now: a draft of its next entries\n";

// The only exception the handlers throw on purpose. Its message is printed as it is, so it must
// already be terminal UTF-8.
class BadInput {
 public:
  explicit BadInput(std::string message) : message(std::move(message)) {}
  std::string message;
};

// Length of the UTF-8 sequence that starts with the byte, 0 when none does.
size_t SequenceLength(unsigned char lead) {
  // Continuation bytes 0x80–0xBF, overlong leads 0xC0 and 0xC1, and leads 0xF5 and above (past
  // U+10FFFF) begin no sequence, so they give 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of one valid UTF-8 sequence.
unsigned CodePoint(std::string_view sequence) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // kLeadMask, indexed by length, keeps the lead byte's payload bits, and each following byte adds
  // six bits. E4 B8 AD gives 0x04, then 0x138, then 0x4E2D.
  unsigned cp = static_cast<unsigned char>(sequence[0]) & kLeadMask[sequence.size()];
  for (size_t k = 1; k < sequence.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(sequence[k]) & 0x3F);
  return cp;
}

std::string GbkPath(const std::string& utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  // An empty result for a non-empty name means the name has no GBK form. The command stops rather
  // than opening some other path.
  if (gbk.empty() && !utf8.empty()) throw BadInput("cannot name the file " + utf8 + " in GBK");
  return gbk;
}

std::string ReadBank(const std::string& path) {
  const std::string bytes = ReadWholeFile(GbkPath(path));
  const std::string text = TextFromBytes(bytes);
  // The file must hold the payload marker with a field end after it. The raw bytes are returned,
  // not the decoded text.
  const size_t marker = FindOnCharacter(text, kPayloadMarker);
  if (marker == std::string::npos || FindOnCharacter(text, kFieldEnd, marker + kPayloadMarker.size()) == std::string::npos) {
    if (bytes.empty()) throw BadInput("cannot read " + path + " (missing or empty)");
    // Terminal text is UTF-8, and this file's literals are GBK.
    throw BadInput(path + reinterpret_cast<const char*>(u8" has no \"tk：\" field ended by \"#\""));
  }
  return bytes;
}

std::string ToTerminal(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  // Empty output for non-empty input counts as a failed conversion. The message points to --gbk,
  // which prints the raw bytes instead.
  if (utf8.empty() && !gbk.empty()) throw BadInput("the bank holds bytes that are no GBK text; try --gbk");
  return utf8;
}

std::string FromTerminal(std::string_view utf8, std::string_view what) {
  const std::string problem = FirstUnpackableCharacter(utf8);
  // Text that FirstUnpackableCharacter objects to is refused with its position, so Utf8ToGbk only
  // sees text that converts whole.
  if (!problem.empty()) throw BadInput(std::string(what) + ": " + problem);
  return Utf8ToGbk(utf8);
}

// Splits args into positional ones and the given flags with their values.
// "--" ends the options: what follows is positional, even when it begins
// with "-" (a line read from the screen may: "-- 作者").
struct Parsed {
  std::vector<std::string> positional;
  std::optional<std::string> version, output, url, key, publicKey, signature, current, bank;
  bool gbk = false, all = false;
};

Parsed Parse(const std::vector<std::string>& args, std::string_view allowed) {
  Parsed parsed;
  bool options = true;
  // args[0] is the command, so parsing starts at index 1.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The first "--" is consumed and switches options off. Every later argument, including another
    // "--", is positional.
    if (!options || a == "--") {
      if (options) {
        options = false;
      } else {
        parsed.positional.push_back(a);
      }
      continue;
    }
    auto allow = [&](std::string_view flag) {
      // The flag's word is looked up as a substring of the space-separated list RunTkbank passes.
      // For example, "key public" admits --key and --public-key.
      if (allowed.find(flag) == std::string_view::npos) throw BadInput("unknown option " + a);
    };
    auto value = [&]() -> std::string {
      // The next argument is taken as the value even when it begins with "-".
      if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
      return args[++i];
    };
    if (a == "--version") {
      allow("version");
      parsed.version = value();
    } else if (a == "-o") {
      allow("output");
      parsed.output = value();
    } else if (a == "--url") {
      allow("url");
      parsed.url = value();
    } else if (a == "--key") {
      allow("key");
      parsed.key = value();
    } else if (a == "--public-key") {
      allow("public");
      parsed.publicKey = value();
    } else if (a == "--signature") {
      allow("signature");
      parsed.signature = value();
    } else if (a == "--current") {
      allow("current");
      parsed.current = value();
    } else if (a == "--bank") {
      allow("bank");
      parsed.bank = value();
    } else if (a == "--gbk") {
      allow("gbk");
      parsed.gbk = true;
    } else if (a == "--all") {
      allow("all");
      parsed.all = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw BadInput("unknown option " + a);
    } else {
      parsed.positional.push_back(a);
    }
  }
  return parsed;
}

void ExpectPositional(const Parsed& parsed, size_t n) {
  if (parsed.positional.size() != n) throw BadInput("wrong number of arguments");
}

int Pack(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  if (!p.version || !p.output) throw BadInput("pack needs --version V and -o tk.txt");
  const std::string version = FromTerminal(*p.version, "--version");
  // "#" ends fields and separates entries in bank text, so a version holding it is refused.
  if (version.find('#') != std::string::npos) throw BadInput("--version: the version cannot hold \"#\"");
  const std::string source = ReadWholeFile(GbkPath(p.positional[0]));
  if (source.empty()) throw BadInput("cannot read " + p.positional[0] + " (missing or empty)");
  // The source file is checked like terminal input, so an error names the line and column of the
  // first character that cannot be packed.
  const std::string plain = FromTerminal(source, p.positional[0]);
  if (!WriteWholeFile(GbkPath(*p.output), EncodeBankFile(plain, version))) {
    throw BadInput("cannot write " + *p.output);
  }
  size_t entries = 0;
  ForEachPiece(plain, kEntrySeparator, [&](std::string_view) { ++entries; });
  out << "packed " << entries << " entries into " << *p.output << "\n";
  return 0;
}

int Unpack(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  const std::string plain = DecodeBankFile(ReadBank(p.positional[0]));
  out << (p.gbk ? plain : ToTerminal(plain));
  return 0;
}

int Search(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 2);
  const auto bank = BankSnapshot::FromPlainText(DecodeBankFile(ReadBank(p.positional[0])));
  const std::string query = FromTerminal(p.positional[1], "QUERY");
  // Recognised text with its options searches as the OCR search does: the
  // question part alone, the option the first entry answers marked above.
  const FramedQuestion framed = ReadFramedQuestion(query);
  // With options, only the question part is searched, and the options are passed on to be marked.
  const std::string searched = framed.options.empty() ? query : framed.searchText;
  // --all passes SIZE_MAX as the limit, which lifts kResultLimit.
  const auto shown = MarkedSearch(*bank, searched, framed.options, {.limit = p.all ? SIZE_MAX : kResultLimit});
  out << ToTerminal(*shown) << "\n";
  return 0;
}

// The questions players read and the bank did not answer, from the files
// "未收录.txt" the tool keeps; with --bank, those that bank still does not
// find, searched as the tool searches a reading (the question part, when
// options were read with it).
int Missing(const Parsed& p, std::ostream& out) {
  if (p.positional.empty()) throw BadInput("wrong number of arguments");
  std::vector<std::string> files;
  for (const std::string& path : p.positional) {
    FileContents read = ReadFileContents(GbkPath(path));
    // A file that cannot be read stops the whole command; none is skipped.
    if (read.failure != ReadFailure::kNone) throw BadInput("cannot read " + path);
    files.push_back(std::move(read.bytes));
  }
  std::shared_ptr<const BankSnapshot> bank;
  if (p.bank) bank = BankSnapshot::FromPlainText(DecodeBankFile(ReadBank(*p.bank)));
  for (const MissingQuestion& question : CountMissingQuestions(files)) {
    if (bank) {
      const FramedQuestion framed = ReadFramedQuestion(question.text);
      const std::string& searched = framed.options.empty() ? question.text : framed.searchText;
      // Questions this bank finds, near matches included, are left out, so what remains is what it
      // still misses.
      if (!SearchWithNearMatches(*bank, searched)->entries.empty()) continue;
    }
    const std::string shown = GbkToUtf8(question.text);
    // Each line is the count, a tab and the question. Text with no GBK form gets a placeholder
    // instead of stopping the run, unlike ToTerminal.
    out << question.count << "\t" << (shown.empty() ? "(no GBK text)" : shown) << "\n";
  }
  return 0;
}

int Key(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  // Full-width forms are folded to half width before the pinyin initials are taken.
  out << PinyinInitials(HalfWidth(FromTerminal(p.positional[0], "TEXT"))) << "\n";
  return 0;
}

int Info(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  const std::string file = ReadBank(p.positional[0]);
  const std::string plain = DecodeBankFile(file);
  const auto bank = BankSnapshot::FromPlainText(plain);
  std::string version = BankFileVersion(file);
  const std::string shownVersion = GbkToUtf8(version);
  // A non-empty version that does not convert is shown as "(no GBK text)". An empty version prints
  // as blank.
  out << "version: " << (shownVersion.empty() && !version.empty() ? "(no GBK text)" : shownVersion) << "\n"
      << "entries: " << bank->TextEntries() << "\n"
      << "empty pieces: " << bank->size() - bank->TextEntries() << "\n"
      << "file bytes: " << file.size() << "\n"
      << "text bytes: " << plain.size() << "\n"
      << "memory bytes: " << bank->MemoryBytes() << "\n";
  return 0;
}

// The bank file as the tool accepts a download: the same check it applies,
// and its words, which are Chinese as the tool's tool tip shows them.
std::string AcceptedBank(const std::string& path) {
  const std::string bytes = ReadWholeFile(GbkPath(path));
  // BankFileProblem's message is GBK and is converted for the terminal.
  if (const std::string problem = BankFileProblem(bytes); !problem.empty()) {
    throw BadInput(path + ": " + GbkToUtf8(problem));
  }
  return bytes;
}

int Check(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  const std::string file = AcceptedBank(p.positional[0]);
  size_t entries = 0;
  ForEachPiece(DecodeBankFile(file), kEntrySeparator, [&](std::string_view) { ++entries; });
  out << "ok: version " << ToTerminal(BankFileVersion(file)) << ", " << entries << " entries\n";
  return 0;
}

int Keygen(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 0);
  if (!p.key || !p.publicKey) throw BadInput("keygen needs --key PRIVATE.pem and --public-key PUBLIC.pem");
  if (const std::string error = MakeKeyPair(*p.key, *p.publicKey); !error.empty()) throw BadInput(error);
  out << "wrote the private key " << *p.key << " (keep it off the repository and off shared machines)\n"
      << "and the public key " << *p.publicKey << " (build the tool with -DYZ_BANK_PUBLIC_KEY=" << *p.publicKey
      << ")\n";
  return 0;
}

// The file beside the bank that holds its signature, unless named.
std::string SignaturePath(const Parsed& p, const std::optional<std::string>& named) {
  // Without a name given, the signature file sits beside the bank: tk.txt gives tk.txt.sig. Both
  // callers ensure one positional argument first.
  return named ? *named : p.positional[0] + ".sig";
}

int Sign(const Parsed& p, std::ostream& out) {
  ExpectPositional(p, 1);
  if (!p.key) throw BadInput("sign needs --key PRIVATE.pem");
  // Only what the tool would accept is worth a signature.
  const std::string bank = AcceptedBank(p.positional[0]);
  const Signature signed_ = SignBytes(bank, *p.key);
  if (!signed_.error.empty()) throw BadInput(signed_.error);
  // Checking the fresh signature against the key's own public point catches one that would fail
  // before anything is written.
  if (!VerifySignature(bank, signed_.signature, signed_.publicKey)) throw BadInput("the new signature does not verify");
  const std::string path = SignaturePath(p, p.output);
  // The signature is stored as Base64 plus a newline. Announce reads it back with DecodeBase64.
  if (!WriteWholeFile(GbkPath(path), EncodeBase64(signed_.signature) + "\n")) throw BadInput("cannot write " + path);
  out << "signed " << p.positional[0] << " (version " << ToTerminal(BankFileVersion(bank)) << ") into " << path << "\n";
  return 0;
}

// The public key the signature must verify against: the file named, or the
// one this build trusts, as the tool built alongside it does.
std::string TrustedPublicKey(const Parsed& p) {
  // Without --public-key, the PEM compiled into this build is used.
  const std::string pem = p.publicKey ? ReadWholeFile(GbkPath(*p.publicKey)) : std::string(kBankPublicKeyPem);
  const std::string name = p.publicKey ? *p.publicKey : "this build's key (YZ_BANK_PUBLIC_KEY)";
  const std::optional<std::string> key = PublicKeyFromPem(pem);
  if (!key) throw BadInput(name + " is no P-256 public key in PEM");
  return *key;
}

int Announce(const Parsed& p, std::ostream& out, std::ostream& err) {
  ExpectPositional(p, 1);
  if (!p.url) throw BadInput("announce needs --url URL");
  const std::string given = FromTerminal(*p.url, "--url");
  // AnnouncedAddress may rewrite the given address. The note at the end reports when it differs
  // from the trimmed input.
  const std::optional<std::string> url = AnnouncedAddress(given);
  if (!url) throw BadInput("--url: the tool downloads only http:// and https:// addresses without control characters");
  const std::string bank = AcceptedBank(p.positional[0]);
  const std::string version = BankFileVersion(bank);
  if (version.empty()) throw BadInput(p.positional[0] + " has no version; pack it with --version");
  const std::string signaturePath = SignaturePath(p, p.signature);
  const std::optional<std::string> signature = DecodeBase64(ReadWholeFile(GbkPath(signaturePath)));
  // The decoded bytes must be exactly kSignatureBytes long.
  if (!signature || signature->size() != kSignatureBytes) {
    throw BadInput(signaturePath + " holds no signature; make it with tkbank sign");
  }
  // Every check (address, bank acceptance, version, signature file, verification) comes before
  // anything is printed, so a failing one leaves no announcement text on out.
  if (!VerifySignature(bank, *signature, TrustedPublicKey(p))) {
    throw BadInput("the signature in " + signaturePath + " does not verify against " +
                   (p.publicKey ? *p.publicKey : std::string("this build's key (YZ_BANK_PUBLIC_KEY)")) +
                   ": the tool would refuse this bank (another key, or the bank changed after signing)");
  }
  if (p.current) {
    const std::string current = BankFileVersion(ReadBank(*p.current));
    // An older or equal version only draws a warning on err. The announcement is still written,
    // and the result stays 0.
    if (!IsNewerVersion(version, current)) {
      err << "tkbank: warning: version " << ToTerminal(version) << " is not newer than "
          << ToTerminal(current) << ", the version of " << *p.current
          << ": the tool offers a bank only when its version is newer than the player's, so players of that bank"
          << " will not be offered this one\n";
    }
  }
  out << ToTerminal(AnnouncementText(version, *url, *signature));
  // The comparison is with the input trimmed of spaces, tabs and line ends, so whitespace alone
  // draws no note.
  if (*url != Trim(given, " \t\r\n")) err << "tkbank: note: the address is announced as " << *url << "\n";
  return 0;
}

}  // namespace

std::string FirstUnpackableCharacter(std::string_view utf8) {
  // When the whole text converts and holds no zero byte, there is no problem. Otherwise each
  // character is walked to find the first one at fault.
  if (utf8.find('\0') == std::string_view::npos && !Utf8ToGbk(utf8).empty()) return {};
  size_t line = 1, column = 1;
  // column counts characters, not bytes. After a newline it is set to 0, and the loop's ++column
  // makes the next character column 1.
  for (size_t i = 0; i < utf8.size(); ++column) {
    const std::string where = "line " + std::to_string(line) + " column " + std::to_string(column);
    const size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
    const std::string_view character = utf8.substr(i, n ? n : 1);
    // An invalid lead byte, a sequence cut off at the end, or one that ToUtf16 rejects is reported
    // as invalid UTF-8.
    if (n == 0 || character.size() < n || ToUtf16(character, CodePage::kUtf8).empty()) {
      return where + ": invalid UTF-8";
    }
    // This comes after the UTF-8 test, because a zero byte is valid one-byte UTF-8.
    if (character[0] == '\0') return where + ": a zero byte would end the bank there";
    if (FromUtf16(ToUtf16(character, CodePage::kUtf8), CodePage::kGbk).empty()) {
      char code[16];
      // %04X pads to four hex digits and widens as needed: 0x41 gives "U+0041" and 0x1F600 gives
      // "U+1F600".
      std::snprintf(code, sizeof code, "U+%04X", CodePoint(character));
      return where + ": " + std::string(character) + " (" + code + ") has no GBK form";
    }
    if (character[0] == '\n') {
      ++line;
      column = 0;
    }
    i += n;
  }
  return {};
}

int RunTkbank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // With no command at all, the usage goes to err and the result is 2.
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  try {
    const std::string& command = args[0];
    // Each command names the flag words it accepts. Parse refuses any other flag with "unknown
    // option".
    if (command == "pack") return Pack(Parse(args, "version output"), out);
    if (command == "unpack") return Unpack(Parse(args, "gbk"), out);
    if (command == "search") return Search(Parse(args, "all"), out);
    if (command == "key") return Key(Parse(args, ""), out);
    if (command == "info") return Info(Parse(args, ""), out);
    if (command == "check") return Check(Parse(args, ""), out);
    if (command == "keygen") return Keygen(Parse(args, "key public"), out);
    if (command == "sign") return Sign(Parse(args, "key output"), out);
    if (command == "announce") return Announce(Parse(args, "url signature public current"), out, err);
    if (command == "missing") return Missing(Parse(args, "bank"), out);
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsage;
      return 0;
    }
    throw BadInput("unknown command " + command);
  } catch (const BadInput& bad) {
    err << "tkbank: " << bad.message << "\n";
    // The usage follows only messages that start with "unknown" (command or option) or "wrong"
    // (argument count).
    if (bad.message.starts_with("unknown") || bad.message.starts_with("wrong")) err << kUsage;
    return 2;
  }
}

}  // namespace yz
