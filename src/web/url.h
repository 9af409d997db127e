// The parts of an address that a WinINet request needs. An address is
// "scheme://authority" followed by the path and query; one without "://"
// counts as http. These only split text: nothing is resolved or checked.
#pragma once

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

}  // namespace yz
