/*
 * Builds the header blocks that the three HTTP routines send and reads the ones they get back,
 * using only text helpers and no shared state. WithDefaultHeaders is the core of every
 * request-header builder: the caller's lines come first, and each default whose name is not yet
 * present is appended. Response headers are read line by line by ReadResponseHeaders, through
 * HeaderName, HeaderValue and SetCookiePair. MergeCookies then folds the cookies a response set
 * into the caller's sent ones, after WithoutSpaces has stripped them and CookieName has keyed each
 * item.
 */
#include "web/cookies.h"

#include <algorithm>
#include <vector>

#include "base/gbk.h"
#include "base/text.h"

namespace yz {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Every character but ASCII and ideographic spaces.
std::string WithoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Steps one CharacterLength at a time, so the multi-byte kIdeographicSpace is compared as one
  // whole piece.
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharacterLength(text, i);
    const std::string_view c = text.substr(i, n);
    if (c != " " && c != kIdeographicSpace) out += c;
    i += n;
  }
  return out;
}

// The text before the first "=", trimmed; with no "=", find gives npos and the whole item is its
// name: "a=1" gives "a", "flag" gives "flag".
std::string CookieName(std::string_view item) { return std::string(Trim(item.substr(0, item.find('=')), " ", true)); }

}  // namespace

std::string HeaderName(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(Trim(line.substr(0, colon), " ", true));
}

std::string HeaderValue(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(Trim(line.substr(colon + 1), " ", true));
}

std::string WithDefaultHeaders(std::string_view headers, std::initializer_list<std::string_view> defaults) {
  std::vector<std::string> names;
  std::string block;
  // names records every line added, defaults included, so a name that appears twice among the
  // defaults is added only once.
  auto add = [&](std::string_view line) {
    if (!block.empty()) block += kLineBreak;
    block += line;
    names.push_back(HeaderName(line));
  };
  ForEachPiece(headers, kLineBreak, [&](std::string_view line) {
    if (!line.empty()) add(line);
  });
  for (std::string_view line : defaults) {
    const std::string name = HeaderName(line);
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameIgnoringAsciiCase(n, name); })) add(line);
  }
  return block;
}

std::string WinHttpRequestHeaders(std::string_view extraHeaders, std::string_view sendCookies) {
  const std::string cookie = "Cookie: " + std::string(sendCookies);
  std::string block = WithDefaultHeaders(
      extraHeaders, {"User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
                     "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312",
                     "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded",
                     "Cache-Control: no-cache"});
  // The Cookie line goes through a second pass, so a Cookie line the caller wrote (in any letter
  // case) keeps its value; an empty sendCookies adds no line.
  return sendCookies.empty() ? block : WithDefaultHeaders(block, {cookie});
}

std::string RequestObjectHeaders(std::string_view extraHeaders, std::string_view url) {
  const std::string referer = "Referer: " + std::string(url);
  const std::string agent = "User-Agent: " + std::string(kClassicUserAgent);
  return WithDefaultHeaders(extraHeaders, {"Accept: */*", referer, "Accept-Language: zh-cn", agent,
                                           "Content-Type: application/x-www-form-urlencoded"});
}

std::string WinInetRequestHeaders(std::string_view url) {
  // The agent goes in as WinINet's own, not as a header line.
  const std::string referer = "Referer: " + std::string(url);
  return WithDefaultHeaders("", {"Accept: */*", referer, "Accept-Language: zh-cn",
                                 "Content-Type: application/x-www-form-urlencoded"});
}

std::optional<std::string> SetCookiePair(std::string_view line) {
  if (!SameIgnoringAsciiCase(HeaderName(line), "Set-Cookie")) return std::nullopt;
  const std::string value = HeaderValue(line);
  // With no ";", find gives npos and the whole value stays: "Set-Cookie: sid=ab; path=/" gives
  // "sid=ab".
  return std::string(Trim(std::string_view(value).substr(0, value.find(';')), " ", true));
}

ResponseHeaderFacts ReadResponseHeaders(std::string_view headers, const std::function<void()>& afterEachLine) {
  ResponseHeaderFacts facts;
  ForEachPiece(headers, kLineBreak, [&](std::string_view line) {
    if (const auto pair = SetCookiePair(line); pair && !pair->empty()) {
      if (!facts.cookies.empty()) facts.cookies += "; ";
      facts.cookies += *pair;
    }
    // Each Location line overwrites the last one, so the last Location wins; afterEachLine runs
    // for every line, including those that set nothing.
    if (SameIgnoringAsciiCase(HeaderName(line), "Location")) facts.location = HeaderValue(line);
    if (afterEachLine) afterEachLine();
  });
  return facts;
}

std::string WithSetCookieSpelled(std::string_view headers) {
  constexpr std::string_view kSetCookie = "Set-Cookie";
  std::string out(headers);
  for (size_t at = FindOnCharacter(out, kSetCookie, 0, true); at != std::string::npos;
       at = FindOnCharacter(out, kSetCookie, at + kSetCookie.size(), true)) {
    // The replacement has the same length as the match, so the offsets stay valid and the search
    // resumes just past it.
    out.replace(at, kSetCookie.size(), kSetCookie);
  }
  return out;
}

bool LengthPromisesBody(bool headRequest, int status) {
  // status >= 200 leaves out 1xx; 204 and 304 are also refused, as is any HEAD request.
  return !headRequest && status >= 200 && status != 204 && status != 304;
}

std::string MergeCookies(std::string& sendCookies, std::string_view newCookies) {
  std::vector<std::string> merged;
  auto hasName = [&](const std::string& name) {
    return std::any_of(merged.begin(), merged.end(), [&](const std::string& m) { return CookieName(m) == name; });
  };
  // The new items go in first, so hasName lets them shadow sent items of the same name; hasName
  // also sees sent items already taken, so only the first sent item with a given name stays.
  ForEachPiece(WithoutSpaces(newCookies), ";", [&](std::string_view item) {
    if (!item.empty()) merged.emplace_back(item);
  });
  ForEachPiece(WithoutSpaces(sendCookies), ";", [&](std::string_view item) {
    if (!item.empty() && !hasName(CookieName(item))) merged.emplace_back(item);
  });
  std::string result;
  // The views point into merged, which no longer changes here, so they stay valid.
  std::vector<std::string_view> kept;
  for (const std::string& item : merged) {
    // "=deleted" items are dropped only after shadowing: sent "a=1; b=2" with new "b=deleted; c=3"
    // gives merged [b=deleted, c=3, a=1] and the result "c=3; a=1".
    if (item.ends_with("=deleted") || std::find(kept.begin(), kept.end(), item) != kept.end()) continue;
    kept.push_back(item);
    if (!result.empty()) result += "; ";
    result += item;
  }
  sendCookies = result;
  return result;
}

}  // namespace yz
