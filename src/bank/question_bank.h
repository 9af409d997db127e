// The loaded question bank. Each load builds an immutable BankSnapshot and
// publishes it as a whole; a search keeps the snapshot it started with, so a
// reload never pulls entries from under it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_load.h"

namespace yz {

// An entry is held to this many bytes, cut on a character: a bank with a
// runaway entry (a missing "#") still loads and searches in time.
inline constexpr size_t kLongestEntry = 64 * 1024;

class BankSnapshot : public std::enable_shared_from_this<BankSnapshot> {
 public:
  // Entries are the pieces of the plain text between "#" separators. A text
  // of 2 MB or more is taken in two parts side by side where the processor
  // has two cores, or in two when parts is 2 (1: whole); the snapshot is the
  // same whatever the parts.
  static std::shared_ptr<const BankSnapshot> FromPlainText(std::string_view plain, size_t parts = 0);
  static std::shared_ptr<const BankSnapshot> Empty();

  size_t size() const { return searchStart_.size() - 1; }
  // The entries that hold text: not the empty pieces two "#" in a row make,
  // nor those of spaces and line breaks alone.
  size_t TextEntries() const;
  // The entry as stored, as it is shown.
  std::string_view Entry(size_t i) const;
  // Its half-width form, in which it is searched.
  std::string_view HalfWidthEntry(size_t i) const { return Piece(search_, searchStart_, i); }
  // The pinyin-initials key of the half-width form.
  std::string_view Key(size_t i) const { return Piece(keys_, keyStart_, i); }
  // Bytes held, for the benchmarks; the near-match index is near/'s.
  size_t MemoryBytes() const;

 private:
  friend class BankSearch;
  struct Arenas;
  BankSnapshot() = default;

  // Index into differing_ of entry i, or -1 when its half-width form is itself.
  long DifferingOrdinal(size_t i) const;
  static std::string_view Piece(const std::string& arena, const std::vector<std::uint32_t>& starts, size_t i) {
    return std::string_view(arena).substr(starts[i], starts[i + 1] - starts[i] - 1);
  }

  // Every arena holds its pieces one after another, each ended by a zero byte,
  // so that one pass finds matches in all of them and none spans two.
  std::string search_;                      // the entries' half-width forms
  std::vector<std::uint32_t> searchStart_;  // size() + 1 offsets
  std::string keys_;
  std::vector<std::uint32_t> keyStart_;
  // Only entries whose half-width form differs keep what was stored too.
  std::vector<std::uint32_t> differing_;  // entry indices, ascending
  std::string stored_;
  std::vector<std::uint32_t> storedStart_;
};

class QuestionBank {
 public:
  QuestionBank() : current_(BankSnapshot::Empty()) {}

  // The bank as now published; never null.
  std::shared_ptr<const BankSnapshot> Snapshot() const;

  // A load takes a ticket when it starts and publishes with it; a load that
  // started before the published one is dropped, so an old file read slowly
  // cannot replace a newer bank.
  std::uint64_t BeginLoad() { return ++loadsBegun_; }
  bool Publish(std::uint64_t ticket, std::shared_ptr<const BankSnapshot> snapshot);

 private:
  mutable std::mutex mutex_;  // held only to copy or swap the pointer
  std::shared_ptr<const BankSnapshot> current_;
  std::uint64_t publishedTicket_ = 0;
  std::atomic<std::uint64_t> loadsBegun_ = 0;
};

// Reads and decodes the bank file at path and publishes it; a missing file,
// one that cannot be read and one whose payload gives no entry publish an
// empty bank. Says which it was.
BankLoad LoadQuestionBank(QuestionBank& bank, std::string_view path);
// The same for a bank file's bytes already in memory: a download loads the
// bytes it verified, never the file read again.
BankLoad LoadQuestionBankFromBytes(QuestionBank& bank, std::string_view fileBytes);

}  // namespace yz
