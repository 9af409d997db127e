// Host, port and path of an address, as the WinINet request sends them.
#include "web/url.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

// One address and what UrlHost, UrlPort, UrlPath and UrlIsSecure must each return for it. A port
// of 0 marks port text that is no number in range, as the "8o" and "70000" rows show.
struct UrlCase {
  std::string url;
  std::string host;
  int port;
  std::string path;
  bool secure;
};

// The rows cover several cases: the scheme and host are folded to lower case while the path keeps
// its case; ports default to 80 and 443; an address may have no scheme; a host may also occur in
// the scheme; a query straight after the host gains a leading "/"; an empty port text falls back
// to 80; and an address may be empty.
TEST(UrlTest, Parts) {
  const UrlCase cases[] = {
      {"HTTP://WWW.Example.COM", "www.example.com", 80, "/", false},
      {"https://localhost:8443/a/B?Q=1", "localhost", 8443, "/a/B?Q=1", true},
      {"https://localhost", "localhost", 443, "/", true},
      {"HTTPS://Host/", "host", 443, "/", true},
      {"example.com/x", "example.com", 80, "/x", false},
      {"http://127.0.0.1:8080/a?b=1", "127.0.0.1", 8080, "/a?b=1", false},
      // A host that also occurs in the scheme.
      {"http://h/p?a=1", "h", 80, "/p?a=1", false},
      {"https://s/p", "s", 443, "/p", true},
      {"http://t:81/t", "t", 81, "/t", false},
      // A query straight after the host.
      {"http://h?a=1", "h", 80, "/?a=1", false},
      {"http://h:/x", "h", 80, "/x", false},
      {"http://h:8o/x", "h", 0, "/x", false},
      {"http://h:70000/", "h", 0, "/", false},
      {"", "", 80, "/", false},
      {"a/b://c", "a", 80, "/b://c", false},
  };
  for (const UrlCase& c : cases) {
    EXPECT_EQ(UrlHost(c.url), c.host) << "url: " << c.url;
    EXPECT_EQ(UrlPort(c.url), c.port) << "url: " << c.url;
    EXPECT_EQ(UrlPath(c.url), c.path) << "url: " << c.url;
    EXPECT_EQ(UrlIsSecure(c.url), c.secure) << "url: " << c.url;
  }
}

TEST(DownloadableAddressTest, Table) {
  struct Case {
    const char* address;
    const char* accepted;  // nullptr: refused
  } cases[] = {
      {"http://example.com/tk.txt", "http://example.com/tk.txt"},
      {"https://example.com:8443/a/tk.txt?v=2", "https://example.com:8443/a/tk.txt?v=2"},
      {"  HTTP://Example.com/tk.txt  ", "HTTP://Example.com/tk.txt"},
      {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
      {"ftp://example.com/tk.txt", nullptr},
      {"file:///C:/Windows/win.ini", nullptr},
      {"C:\\库\\tk.txt", nullptr},
      {"example.com/tk.txt", nullptr},
      {"http://", nullptr},
      {"http:///tk.txt", nullptr},
      {"http://exa mple.com/tk.txt", nullptr},
      {"http://example.com/\ttk.txt", nullptr},
      {"http://example.com/tk.txt\r\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto accepted = DownloadableAddress(c.address);
    if (c.accepted) {
      EXPECT_EQ(accepted.value_or("(refused)"), c.accepted) << c.address;
    } else {
      // The message after << is built only when the check fails, that is when accepted holds a
      // value, so *accepted is read only then.
      EXPECT_FALSE(accepted) << c.address << " -> " << *accepted;
    }
    // Keys go only to the https:// ones among them.
    EXPECT_EQ(SecureAddress(c.address), c.accepted && UrlIsSecure(c.accepted) ? accepted : std::nullopt) << c.address;
  }
}

}  // namespace
}  // namespace yz
