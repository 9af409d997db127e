#include "bank/question_bank.h"

#include <algorithm>
#include <utility>

#include "bank/bank_file.h"
#include "bank/pinyin.h"
#include "base/files.h"
#include "base/side_by_side.h"
#include "base/text.h"

namespace yz {
namespace {

void AppendPiece(std::string& arena, std::vector<std::uint32_t>& starts, std::string_view piece) {
  arena.append(piece);
  arena.push_back('\0');
  starts.push_back(static_cast<std::uint32_t>(arena.size()));
}

// A text is taken in two parts side by side when each is of 1 MB or more:
// the second part's thread then costs far less than the half it takes.
constexpr size_t kLeastTextPart = size_t{1} << 20;
constexpr size_t kMostTextParts = 2;

// Where the plain text may be cut into two parts: at a separator that is
// one, not a byte that a lead byte before it takes into a character, with a
// piece before it that is not empty. A byte below 0x80 is a character or a
// trail byte, so the one after it starts a character; a run of bytes from
// 0x80 up that follows it is then pairs, and the byte after the run starts a
// character when the run is of even length. The first such place from the
// middle on; npos for none.
size_t PartBoundary(std::string_view plain) {
  const char separator = kEntrySeparator[0];
  for (size_t k = std::max<size_t>(plain.size() / 2, 1); k < plain.size(); ++k) {
    k = plain.find(separator, k);
    if (k == std::string_view::npos) break;
    if (plain[k - 1] == separator) continue;
    size_t run = 0;
    while (run < k && static_cast<unsigned char>(plain[k - 1 - run]) >= 0x80) ++run;
    if (run % 2 == 0) return k;
  }
  return std::string_view::npos;
}

}  // namespace

// The arenas of a part of the plain text, as a snapshot holds them.
struct BankSnapshot::Arenas {
  std::string search, keys, stored;
  std::vector<std::uint32_t> searchStart{0}, keyStart{0}, storedStart{0}, differing;

  // Room for the pieces of the plain text: the half-width forms take no
  // more than the text, with a zero byte an entry; keys and stored forms are
  // reserved at about what Chinese banks need (keys half the text, nearly
  // every entry with full-width punctuation of its own) and grow past that.
  void Reserve(std::string_view plain) {
    const size_t pieces = static_cast<size_t>(std::count(plain.begin(), plain.end(), kEntrySeparator[0])) + 1;
    search.reserve(plain.size() + pieces);
    keys.reserve(plain.size() / 2 + pieces);
    stored.reserve(plain.size() + pieces);
    searchStart.reserve(pieces + 1);
    keyStart.reserve(pieces + 1);
  }

  void Append(std::string_view plain) {
    ForEachPiece(plain, kEntrySeparator, [&](std::string_view entry) {
      if (entry.size() > kLongestEntry) entry = CutOnCharacter(entry, kLongestEntry);
      const size_t mark = search.size();
      AppendHalfWidth(search, entry);
      const std::string_view half(search.data() + mark, search.size() - mark);
      AppendPinyinInitials(keys, half);
      if (half != entry) {
        AppendPiece(stored, storedStart, entry);
        differing.push_back(static_cast<std::uint32_t>(searchStart.size() - 1));
      }
      search.push_back('\0');
      searchStart.push_back(static_cast<std::uint32_t>(search.size()));
      keys.push_back('\0');
      keyStart.push_back(static_cast<std::uint32_t>(keys.size()));
    });
  }

  // The other part's entries after these.
  void Join(const Arenas& other) {
    const auto entries = static_cast<std::uint32_t>(searchStart.size() - 1);
    const auto join = [](std::string& arena, std::vector<std::uint32_t>& starts, const std::string& more,
                         const std::vector<std::uint32_t>& moreStarts) {
      const auto base = static_cast<std::uint32_t>(arena.size());
      arena += more;
      for (size_t i = 1; i < moreStarts.size(); ++i) starts.push_back(base + moreStarts[i]);
    };
    join(search, searchStart, other.search, other.searchStart);
    join(keys, keyStart, other.keys, other.keyStart);
    join(stored, storedStart, other.stored, other.storedStart);
    for (std::uint32_t d : other.differing) differing.push_back(entries + d);
  }
};

std::shared_ptr<const BankSnapshot> BankSnapshot::FromPlainText(std::string_view plain, size_t parts) {
  if (parts == 0) parts = SideBySideParts(plain.size(), kLeastTextPart, kMostTextParts);
  const size_t boundary = parts > 1 ? PartBoundary(plain) : std::string_view::npos;
  std::string_view texts[2] = {plain, {}};
  if (boundary != std::string_view::npos) {
    texts[0] = plain.substr(0, boundary);
    texts[1] = plain.substr(boundary + 1);
  }
  Arenas arenas[2];
  // The first part's arenas take the whole text's room, and the second's
  // entries after their own.
  SideBySide(boundary == std::string_view::npos ? 1 : 2, [&](size_t p) {
    arenas[p].Reserve(p == 0 ? plain : texts[p]);
    arenas[p].Append(texts[p]);
  });
  arenas[0].Join(arenas[1]);

  std::shared_ptr<BankSnapshot> bank(new BankSnapshot);
  bank->search_ = std::move(arenas[0].search);
  bank->keys_ = std::move(arenas[0].keys);
  bank->stored_ = std::move(arenas[0].stored);
  bank->searchStart_ = std::move(arenas[0].searchStart);
  bank->keyStart_ = std::move(arenas[0].keyStart);
  bank->storedStart_ = std::move(arenas[0].storedStart);
  bank->differing_ = std::move(arenas[0].differing);
  // A bank lives long and is never added to: what it holds beyond an eighth
  // more than it uses goes (a copy, so not for less).
  const auto trim = [](auto& held) {
    if (held.capacity() - held.size() > held.size() / 8) held.shrink_to_fit();
  };
  trim(bank->search_);
  trim(bank->stored_);
  trim(bank->keys_);
  for (auto* starts : {&bank->searchStart_, &bank->keyStart_, &bank->storedStart_, &bank->differing_}) trim(*starts);
  return bank;
}

std::shared_ptr<const BankSnapshot> BankSnapshot::Empty() {
  static const std::shared_ptr<const BankSnapshot> empty = FromPlainText({});
  return empty;
}

long BankSnapshot::DifferingOrdinal(size_t i) const {
  const auto at = std::lower_bound(differing_.begin(), differing_.end(), i);
  return (at != differing_.end() && *at == i) ? at - differing_.begin() : -1;
}

std::string_view BankSnapshot::Entry(size_t i) const {
  const long d = DifferingOrdinal(i);
  return d >= 0 ? Piece(stored_, storedStart_, static_cast<size_t>(d)) : HalfWidthEntry(i);
}

size_t BankSnapshot::TextEntries() const {
  size_t n = 0;
  for (size_t i = 0; i < size(); ++i) n += !Trim(HalfWidthEntry(i), " \t\r\n").empty();
  return n;
}

size_t BankSnapshot::MemoryBytes() const {
  return sizeof(*this) + search_.capacity() + keys_.capacity() + stored_.capacity() +
         (searchStart_.capacity() + keyStart_.capacity() + storedStart_.capacity() + differing_.capacity()) *
             sizeof(std::uint32_t);
}

std::shared_ptr<const BankSnapshot> QuestionBank::Snapshot() const {
  std::lock_guard lock(mutex_);
  return current_;
}

bool QuestionBank::Publish(std::uint64_t ticket, std::shared_ptr<const BankSnapshot> snapshot) {
  std::shared_ptr<const BankSnapshot> old;  // released outside the lock
  std::lock_guard lock(mutex_);
  if (ticket < publishedTicket_) return false;
  publishedTicket_ = ticket;
  old = std::exchange(current_, snapshot ? std::move(snapshot) : BankSnapshot::Empty());
  return true;
}

namespace {

// What the file's bytes hold, into load; the snapshot to publish, none for
// the empty bank.
std::shared_ptr<const BankSnapshot> DecodeInto(BankLoad& load, std::string_view fileBytes) {
  const std::string plain = DecodeBankFile(fileBytes);
  if (plain.find_first_not_of(kEntrySeparator) == std::string::npos) {
    // Only a file that gives no entry at all is no bank: the whole check of
    // a download would double a large bank's load, and a stray item spoils
    // one character, not the bank.
    load.state = BankFileState::kUnreadable;
    load.notABank = BankFileProblem(fileBytes);
    return nullptr;
  }
  auto snapshot = BankSnapshot::FromPlainText(plain);
  load.state = BankFileState::kLoaded;
  load.version = BankFileVersion(fileBytes);
  load.entries = snapshot->TextEntries();
  return snapshot;
}

}  // namespace

BankLoad LoadQuestionBank(QuestionBank& bank, std::string_view path) {
  BankLoad load{.ticket = bank.BeginLoad()};
  const FileContents file = ReadFileContents(path);
  std::shared_ptr<const BankSnapshot> snapshot;  // none: the empty bank
  if (file.failure != ReadFailure::kNone) {
    load.state = file.failure == ReadFailure::kMissing ? BankFileState::kMissing : BankFileState::kUnreadable;
  } else {
    snapshot = DecodeInto(load, file.bytes);
  }
  load.published = bank.Publish(load.ticket, std::move(snapshot));
  return load;
}

BankLoad LoadQuestionBankFromBytes(QuestionBank& bank, std::string_view fileBytes) {
  BankLoad load{.ticket = bank.BeginLoad()};
  std::shared_ptr<const BankSnapshot> snapshot = DecodeInto(load, fileBytes);
  load.published = bank.Publish(load.ticket, std::move(snapshot));
  return load;
}

}  // namespace yz
