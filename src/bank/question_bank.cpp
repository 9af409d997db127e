#include "bank/question_bank.h"

#include <algorithm>
#include <utility>

#include "bank/bank_file.h"
#include "bank/near_ranking.h"
#include "toolkit/files.h"
#include "toolkit/pinyin.h"
#include "toolkit/text.h"

namespace yz {
namespace {

void AppendPiece(std::string& arena, std::vector<std::uint32_t>& starts, std::string_view piece) {
  arena.append(piece);
  arena.push_back('\0');
  starts.push_back(static_cast<std::uint32_t>(arena.size()));
}

}  // namespace

std::shared_ptr<const BankSnapshot> BankSnapshot::FromPlainText(std::string_view plain) {
  std::shared_ptr<BankSnapshot> bank(new BankSnapshot);
  // The half-width forms take no more than the text, with a zero byte an
  // entry; keys and stored forms are reserved at about what Chinese banks
  // need (keys half the text, nearly every entry with full-width punctuation
  // of its own) and grow past that.
  const size_t pieces = static_cast<size_t>(std::count(plain.begin(), plain.end(), '#')) + 1;
  bank->search_.reserve(plain.size() + pieces);
  bank->keys_.reserve(plain.size() / 2 + pieces);
  bank->stored_.reserve(plain.size() + pieces);
  bank->searchStart_.reserve(pieces + 1);
  bank->keyStart_.reserve(pieces + 1);
  bank->searchStart_.push_back(0);
  bank->keyStart_.push_back(0);
  bank->storedStart_.push_back(0);
  std::uint32_t index = 0;
  ForEachPiece(plain, kEntrySeparator, [&](std::string_view entry) {
    if (entry.size() > kLongestEntry) entry = CutOnCharacter(entry, kLongestEntry);
    const size_t mark = bank->search_.size();
    AppendHalfWidth(bank->search_, entry);
    const std::string_view half(bank->search_.data() + mark, bank->search_.size() - mark);
    AppendPinyinInitials(bank->keys_, half);
    if (half != entry) {
      AppendPiece(bank->stored_, bank->storedStart_, entry);
      bank->differing_.push_back(index);
    }
    bank->search_.push_back('\0');
    bank->searchStart_.push_back(static_cast<std::uint32_t>(bank->search_.size()));
    bank->keys_.push_back('\0');
    bank->keyStart_.push_back(static_cast<std::uint32_t>(bank->keys_.size()));
    ++index;
  });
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

size_t BankSnapshot::MemoryBytes() const {
  return sizeof(*this) + search_.capacity() + keys_.capacity() + stored_.capacity() +
         (searchStart_.capacity() + keyStart_.capacity() + storedStart_.capacity() + differing_.capacity()) *
             sizeof(std::uint32_t);
}

BankSnapshot::~BankSnapshot() = default;

const NearMatchIndex& BankSnapshot::NearIndex() const {
  std::call_once(nearIndexBuilt_, [this] { nearIndex_ = NearMatchIndex::Build(*this); });
  return *nearIndex_;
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

bool LoadQuestionBank(QuestionBank& bank, std::string_view path) {
  const std::uint64_t ticket = bank.BeginLoad();
  std::shared_ptr<const BankSnapshot> snapshot = BankSnapshot::FromPlainText(DecodeBankFile(ReadWholeFile(path)));
  bool anyEntry = false;
  for (size_t i = 0; i < snapshot->size() && !anyEntry; ++i) anyEntry = !snapshot->Entry(i).empty();
  bank.Publish(ticket, std::move(snapshot));
  return anyEntry;
}

}  // namespace yz
