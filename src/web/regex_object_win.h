// A regular-expression object over the system's "VBScript.RegExp" engine:
// run a pattern over a text once with Execute, then read the matches and
// their groups by number, counted from 1. The object initialises COM on the
// thread that creates it and belongs to that thread.
#pragma once

#include <oaidl.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/com_win.h"

namespace yz {

struct RegexOptions {
  bool caseSensitive = false;
  bool multiLine = true;
  bool global = true;
  // "#引号" in the pattern stands for a double quote.
  bool quoteMarker = false;
};

class RegexObject {
 public:
  RegexObject();
  ~RegexObject() { Destroy(); }
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Releases the engine and the matches and uninitialises COM now; every
  // later read gives empty text or 0 until the next Execute.
  void Destroy();
  // A new object on this thread sharing the engine and the matches, with its
  // own copy of the subject.
  RegexObject Copy() const;

  // Runs the pattern (VBScript dialect: a dot does not match a line feed)
  // over the subject with a fresh engine. False when the engine cannot be
  // had or rejects the pattern; the object then reads as empty.
  bool Execute(std::string_view pattern, std::string_view subject, const RegexOptions& options = {});

  std::string GetPattern() const;
  // The subject with the matches (the first only, unless global) replaced.
  std::string Replace(std::string_view replacement = {}) const;
  long MatchCount() const;
  // The text of a match or of a group of it; empty for an index outside the
  // lists and for a group that took no part. position, when asked for,
  // receives the 0-based byte offset in the subject where the text starts,
  // or -2 when there is none.
  std::string MatchText(long matchIndex, long* position = nullptr) const;
  std::string SubMatchText(long matchIndex, long groupIndex, long* position = nullptr) const;
  // The number of groups of the first match; 0 without a match.
  long SubMatchCount() const;

 private:
  struct CopyOf {};
  RegexObject(const RegexObject& other, CopyOf);

  Microsoft::WRL::ComPtr<IDispatch> Match(long matchIndex, long* position) const;
  Microsoft::WRL::ComPtr<IDispatch> SubMatches(long matchIndex) const;

  std::optional<ComInit> com_;
  Microsoft::WRL::ComPtr<IDispatch> engine_;
  Microsoft::WRL::ComPtr<IDispatch> matches_;
  std::string subject_;
};

}  // namespace yz
