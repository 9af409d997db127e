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
  // Sizes are known up to the half-width forms and the keys: a key takes at
  // most a byte for each byte of its entry.
  bank->text_.reserve(plain.size() + 1);
  bank->half_.reserve(plain.size() + 1);
  bank->keys_.reserve(plain.size() + 1);
  bank->textStart_.push_back(0);
  bank->keyStart_.push_back(0);
  bank->halfStart_.push_back(0);
  std::uint32_t index = 0;
  ForEachPiece(plain, kEntrySeparator, [&](std::string_view entry) {
    AppendPiece(bank->text_, bank->textStart_, entry);
    const size_t mark = bank->half_.size();
    AppendHalfWidth(bank->half_, entry);
    std::string_view half(bank->half_.data() + mark, bank->half_.size() - mark);
    if (half == entry) {
      bank->half_.resize(mark);
      half = entry;
    } else {
      bank->half_.push_back('\0');
      bank->halfStart_.push_back(static_cast<std::uint32_t>(bank->half_.size()));
      bank->differing_.push_back(index);
    }
    AppendPinyinInitials(bank->keys_, half);
    bank->keys_.push_back('\0');
    bank->keyStart_.push_back(static_cast<std::uint32_t>(bank->keys_.size()));
    ++index;
  });
  // A bank lives long and is never added to: hold only what it uses.
  for (std::string* arena : {&bank->text_, &bank->half_, &bank->keys_}) arena->shrink_to_fit();
  for (auto* starts : {&bank->textStart_, &bank->keyStart_, &bank->halfStart_, &bank->differing_}) {
    starts->shrink_to_fit();
  }
  bank->converted_ = std::make_unique<std::atomic<bool>[]>(bank->differing_.size());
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
  return (d >= 0 && converted_[d].load(std::memory_order_acquire)) ? HalfForm(d) : Original(i);
}

std::string_view BankSnapshot::Key(size_t i) const { return Piece(keys_, keyStart_, i); }

size_t BankSnapshot::MemoryBytes() const {
  return sizeof(*this) + text_.capacity() + keys_.capacity() + half_.capacity() +
         (textStart_.capacity() + keyStart_.capacity() + halfStart_.capacity() + differing_.capacity()) *
             sizeof(std::uint32_t) +
         differing_.size() * sizeof(std::atomic<bool>);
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

BankLoad LoadQuestionBank(QuestionBank& bank, std::string_view path) {
  BankLoad load{.ticket = bank.BeginLoad()};
  const FileContents file = ReadFileContents(path);
  std::shared_ptr<const BankSnapshot> snapshot;  // none: the empty bank
  if (file.failure != ReadFailure::kNone) {
    load.state = file.failure == ReadFailure::kMissing ? BankFileState::kMissing : BankFileState::kUnreadable;
  } else if (const std::string plain = DecodeBankFile(file.bytes);
             plain.find_first_not_of(kEntrySeparator) == std::string::npos) {
    // Only a file that gives no entry at all is no bank: the whole check of
    // a download would double a large bank's load, and a stray item spoils
    // one character, not the bank.
    load.state = BankFileState::kUnreadable;
    load.notABank = BankFileProblem(file.bytes);
  } else {
    snapshot = BankSnapshot::FromPlainText(plain);
    load.state = BankFileState::kLoaded;
    load.version = BankFileVersion(file.bytes);
    load.entries = snapshot->size();
  }
  load.published = bank.Publish(load.ticket, std::move(snapshot));
  return load;
}

}  // namespace yz
