// Addresses: the parts of one that a WinINet request needs, and whether the
// tool fetches one at all. An address is "scheme://authority" followed by the
// path and query; for the parts, one without "://" counts as http. The parts
// only split text: nothing is resolved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The host name in lower case, without port.
std::string UrlHost(std::string_view url);

// The port after the host's last ":"; without one, 443 for https and 80
// otherwise. 0 when the port given is no number from 1 to 65535.
int UrlPort(std::string_view url);

// What follows the authority, in the address's own letter case: path and
// query as the request line sends them. "/" when nothing follows, and a
// query right after the host gets its "/" in front.
std::string UrlPath(std::string_view url);

// Whether the address starts with "https://", in any letter case.
bool UrlIsSecure(std::string_view url);

// The address trimmed of spaces, when it is an http:// or https:// address
// (the scheme in any letter case) with a host and no control characters
// or spaces inside; nothing otherwise.
std::optional<std::string> DownloadableAddress(std::string_view address);

// The same, for an https:// address only: where the tool sends keys.
std::optional<std::string> SecureAddress(std::string_view address);

}  // namespace yz
