// Near matches: when no entry contains the query, the entries most like it.
// OCR misreads a character that looks like another, drops or doubles
// punctuation, or joins a question number to the text, and an exact search
// on two recognised lines then finds nothing while the clock runs.
//
// The parts: the comparable form in which texts are compared
// (comparable_form.h), the bigram index that finds candidates
// (bigram_index.h), their ranking (near_ranking.h) and the rule of which
// ranked entries are shown (near_rule.h). Each snapshot has one index, kept
// here beside it (NearIndexOf), built by the first near search on it; the
// main window asks for it on a worker right after a load.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "bank/search.h"
#include "near/near_ranking.h"
#include "near/near_rule.h"

namespace yz {

// "近似匹配：" and a line break: the first line of a result of near matches,
// so the player knows they are no exact hits. Bytes, as the fuzzers' clang
// cannot compile literals to GBK.
inline constexpr std::string_view kNearMatchHeading = "\xBD\xFC\xCB\xC6\xC6\xA5\xC5\xE4\xA3\xBA\r\n";

// Near matches are looked for only for a query with at least this many
// double-byte characters besides punctuation: shorter ones are still being
// typed, or pinyin initials.
inline constexpr size_t kNearMatchMinCharacters = 4;

// The near-match index of the snapshot: built by the first call for it, once
// (concurrent first calls wait for that build), and kept while the snapshot
// lives, so a search never meets an index of another bank.
const NearMatchIndex& NearIndexOf(const BankSnapshot& bank);

// The near matches that are shown, best first; nothing when superseded.
std::optional<std::vector<NearMatch>> RankNearMatches(const BankSnapshot& bank, std::string_view query,
                                                      const SearchOptions& options = {});

// The search the tool runs: the exact search of SearchBank, and when it finds
// nothing for a query of at least kNearMatchMinCharacters characters, the near
// matches alike enough to show, best first, under kNearMatchHeading, within
// the same limit. Nothing when superseded.
std::optional<SearchResult> SearchWithNearMatches(const BankSnapshot& bank, std::string_view query,
                                                  const SearchOptions& options = {});

}  // namespace yz
