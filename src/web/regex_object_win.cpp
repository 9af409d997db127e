/*
 * Drives the system's VBScript.RegExp engine through IDispatch calls by name. Execute builds a
 * fresh engine, sets its switches and pattern, and keeps three things: the engine, the match
 * collection and the subject. Every later read goes through those three. Callers number matches
 * and groups from 1, and each read shifts that to the engine's 0-based Item. Texts go to the
 * engine as wide strings and come back converted to GBK.
 */
#include "web/regex_object_win.h"

#include "base/text.h"
#include "base/text_markers.h"
#include "base/wide_win.h"

namespace yz {
namespace {

// The item of a collection by 0-based index, or null; the engine raises an
// exception for an index outside it.
Microsoft::WRL::ComPtr<IDispatch> Item(IDispatch* collection, long index) {
  // A negative index is refused here so the engine is never asked for it; a caller's match number
  // 0 arrives as -1 and gives null.
  if (!collection || index < 0) return nullptr;
  Variant item;
  if (FAILED(GetByName(collection, L"Item", &item, {Variant(index)}))) return nullptr;
  return item.AsObject();
}

}  // namespace

RegexObject::RegexObject() { com_.emplace(); }

RegexObject::RegexObject(const RegexObject& other, CopyOf)
    : engine_(other.engine_), matches_(other.matches_), subject_(other.subject_) {
  // The copy holds its own references to the shared engine and matches, and its own ComInit, so
  // COM stays initialised for as long as either object lives.
  com_.emplace();
}

RegexObject RegexObject::Copy() const { return RegexObject(*this, CopyOf{}); }

void RegexObject::Destroy() {
  // The COM pointers are released before com_ is reset, while COM is still initialised on this
  // thread.
  matches_.Reset();
  engine_.Reset();
  subject_.clear();
  com_.reset();
}

bool RegexObject::Execute(std::string_view pattern, std::string_view subject, const RegexOptions& options) {
  // Clearing both pointers first means a failed run leaves the object reading as empty, while
  // subject_ already holds the new text.
  matches_.Reset();
  engine_.Reset();
  subject_ = subject;
  // After Destroy, com_ is empty; Execute initialises COM again.
  if (!com_) com_.emplace();
  Microsoft::WRL::ComPtr<IDispatch> engine = CreateDispatchObject(L"VBScript.RegExp");
  if (!engine) return false;
  // The engine has no "Singleline" switch: a dot never matches a line feed.
  PutByName(engine.Get(), L"IgnoreCase", Variant(!options.caseSensitive));
  PutByName(engine.Get(), L"Multiline", Variant(options.multiLine));
  PutByName(engine.Get(), L"Global", Variant(options.global));
  const std::string text = options.quoteMarker ? ReplaceQuoteMarker(pattern) : std::string(pattern);
  PutByName(engine.Get(), L"Pattern", Variant(Wide(text)));
  Variant matches;
  // A rejected pattern fails the call, yet under Wine still hands back
  // VT_DISPATCH with a null pointer: both must be checked.
  if (FAILED(CallByName(engine.Get(), L"Execute", {Variant(Wide(subject))}, &matches))) return false;
  matches_ = matches.AsObject();
  if (!matches_) return false;
  // engine_ is set only once the matches exist, so Replace sees an engine only after a successful
  // run.
  engine_ = engine;
  return true;
}

std::string RegexObject::GetPattern() const {
  Variant pattern;
  GetByName(engine_.Get(), L"Pattern", &pattern);
  return GbkFromWide(pattern.AsText());
}

std::string RegexObject::Replace(std::string_view replacement) const {
  // Replace works on subject_, the text of the last Execute.
  if (!engine_) return {};
  Variant replaced;
  CallByName(engine_.Get(), L"Replace", {Variant(Wide(subject_)), Variant(Wide(replacement))}, &replaced);
  return GbkFromWide(replaced.AsText());
}

long RegexObject::MatchCount() const {
  Variant count;
  GetByName(matches_.Get(), L"Count", &count);
  return count.AsLong();
}

Microsoft::WRL::ComPtr<IDispatch> RegexObject::Match(long matchIndex, long* position) const {
  Microsoft::WRL::ComPtr<IDispatch> match = Item(matches_.Get(), matchIndex - 1);
  if (position) {
    *position = -2;
    Variant first;
    if (match && SUCCEEDED(GetByName(match.Get(), L"FirstIndex", &first))) {
      // The engine counts UTF-16 units; the tool's texts count GBK bytes.
      const std::wstring wide = Wide(subject_);
      // The clamp keeps the offset within the subject. For subject "中a" with the match at "a",
      // FirstIndex is 1 unit; the GBK of "中" is 2 bytes, so position is 2.
      const size_t units = std::min(static_cast<size_t>(std::max(first.AsLong(), 0L)), wide.size());
      *position = static_cast<long>(GbkFromWide(std::wstring_view(wide).substr(0, units)).size());
    }
  }
  return match;
}

Microsoft::WRL::ComPtr<IDispatch> RegexObject::SubMatches(long matchIndex) const {
  Microsoft::WRL::ComPtr<IDispatch> match = Item(matches_.Get(), matchIndex - 1);
  Variant groups;
  GetByName(match.Get(), L"SubMatches", &groups);
  return groups.AsObject();
}

std::string RegexObject::MatchText(long matchIndex, long* position) const {
  Microsoft::WRL::ComPtr<IDispatch> match = Match(matchIndex, position);
  Variant value;
  GetByName(match.Get(), L"Value", &value);
  return GbkFromWide(value.AsText());
}

std::string RegexObject::SubMatchText(long matchIndex, long groupIndex, long* position) const {
  // The whole match is asked only for its start, which bounds the search for the group's text.
  long matchStart = -2;
  Match(matchIndex, position ? &matchStart : nullptr);
  Variant group;
  // A group number below 1 leaves group empty, so the text is empty and position is -2.
  if (groupIndex >= 1) GetByName(SubMatches(matchIndex).Get(), L"Item", &group, {Variant(groupIndex - 1)});
  // A group that took no part is VT_EMPTY: no text.
  const std::string text = GbkFromWide(group.AsText());
  if (position) {
    // Find counts from 1 here. The position is the first occurrence of the group's text at or
    // after the match's start: with matchStart 4 and the text found at 6, position is 5.
    const long found = text.empty() || matchStart < 0 ? -1 : Find(subject_, text, matchStart + 1);
    *position = found < 0 ? -2 : found - 1;
  }
  return text;
}

long RegexObject::SubMatchCount() const {
  Variant count;
  // The groups of match 1 are counted; without a match, SubMatches gives null.
  GetByName(SubMatches(1).Get(), L"Count", &count);
  return count.AsLong();
}

}  // namespace yz
