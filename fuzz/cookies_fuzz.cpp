// The cookie merge, Set-Cookie lines and header helpers on arbitrary bytes:
// no crash, and the merged text keeps its promises. Input: a split byte,
// then the sent cookies and the received ones (or a header block).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_check.h"
#include "web/cookies.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const yz::fuzz::SplitInput split(data, size);
  const std::string_view head = split.head, received = split.rest;
  std::string sent(head);

  const std::string merged = yz::MergeCookies(sent, received);
  Check(merged == sent);
  // Items joined by "; ", none empty, none repeated, none deleted.
  std::set<std::string> items;
  yz::ForEachPiece(merged, "; ", [&](std::string_view item) {
    Check(!item.empty());
    Check(!item.ends_with("=deleted"));
    Check(items.insert(std::string(item)).second);
  });
  Check(!merged.ends_with("; "));

  // Every pair comes from a Set-Cookie line and holds no ";".
  const yz::ResponseHeaderFacts facts = yz::ReadResponseHeaders(input);
  Check(facts.cookies.empty() || yz::Find(input, "set-cookie", 1, true) > 0);
  yz::ForEachPiece(facts.cookies, "; ", [&](std::string_view pair) { Check(!pair.empty()); });
  Check(yz::WithSetCookieSpelled(input).size() == input.size());
  if (const auto pair = yz::SetCookiePair(input)) Check(pair->find(';') == std::string::npos);

  Check(yz::HeaderName(input).size() + yz::HeaderValue(input).size() <= input.size());
  Check(!yz::WinHttpRequestHeaders(head, received).empty());
  Check(!yz::RequestObjectHeaders(head, received).empty());
  return 0;
}
