/*
 * Starts the Python test server as a Linux process from inside Wine, learns its ports from a file
 * the server writes, and from then on talks to it only through plain HTTP/1.1 control requests on
 * its HTTP port. Each control call (routes, settings, reset, the request log) opens a new loopback
 * connection, sends one request with a Content-Length, reads until the server closes, and keeps
 * the body only for a 200 reply. A lifeline connection opened by the constructor stays open for
 * the object's life; the destructor asks the server to quit and then closes it. Requests turns the
 * server's log into RecordedRequest values, whose header lookups ignore letter case.
 */
#include "support/test_server_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "base/text_markers.h"

namespace yz::test {
namespace {

// Linux paths of the script and of the build tree's test files; the test
// program reaches them through Wine's drive Z:, which is the Linux root.
constexpr std::string_view kScript = YZ_TEST_SERVER_SCRIPT;
constexpr std::string_view kCertDir = YZ_TEST_CERT_DIR;
constexpr std::string_view kWorkDir = YZ_TEST_SERVER_DIR;

// Maps a Linux path onto Wine's Z: drive with backslashes, e.g. /tmp/yz/port-1 becomes
// Z:\tmp\yz\port-1.
std::string WindowsPath(std::string_view linuxPath) {
  std::string path = "Z:" + std::string(linuxPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Starts Winsock 2.2 once per process, on the first call from any thread; a failure is remembered,
// so every later call returns false as well.
bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET Connect(int port, int timeoutMs) {
  if (!StartWinsock()) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  // Both timeouts bound each send and recv call, so a server that holds the connection without
  // replying makes recv fail after timeoutMs instead of blocking.
  DWORD timeout = static_cast<DWORD>(timeoutMs);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Loops because send may take fewer bytes than offered; each call offers at most 1 MiB, and an
// error or a zero return ends the loop with false.
bool SendAll(SOCKET s, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = send(s, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)), 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Content-Length is always sent, 0 for an empty body, so the server knows where the body ends.
std::string ControlRequest(int port, std::string_view method, std::string_view target, std::string_view body = {}) {
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  return ExchangeRaw(port, request);
}

// The body of a reply, when its status is 200.
std::optional<std::string> OkBody(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  // A reply with no blank line after its head counts as failed even when its status is 200.
  if (!reply.starts_with("HTTP/1.1 200 ") || end == std::string::npos) return std::nullopt;
  return reply.substr(end + 4);
}

// Find's position counts from 1 and is negative when the key is missing, hence the minus one; atoi
// stops at the first non-digit, so "http=41000 https=..." gives 41000, and a missing key gives 0.
int PortAfter(const std::string& line, std::string_view key) {
  const long at = Find(line, key);
  return at < 0 ? 0 : std::atoi(line.c_str() + at - 1 + key.size());
}

}  // namespace

// Reads until recv returns 0 when the server closes, or fails on an error or the receive timeout;
// whatever arrived by then is returned, so a cut reply comes back partial.
std::string ExchangeRaw(int port, std::string_view request, int timeoutMs) {
  SOCKET s = Connect(port, timeoutMs);
  if (s == INVALID_SOCKET) return {};
  std::string reply;
  if (SendAll(s, request)) {
    char buffer[65536];
    for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  }
  closesocket(s);
  return reply;
}

std::string RecordedRequest::Header(std::string_view name) const {
  std::string value;
  bool found = false;
  ForEachPiece(head, "\r\n", [&](std::string_view line) {
    const size_t colon = line.find(':');
    // A line matches only when its colon sits exactly after the name's length and the name matches
    // at its start ignoring case, so "X-One-Two:" never matches "X-One"; the found flag keeps the
    // first match.
    if (found || colon != name.size() || Find(line.substr(0, colon), name, 1, true) != 1) return;
    found = true;
    // The value keeps everything after the colon with its leading spaces dropped and any trailing
    // ones kept.
    value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
  });
  return value;
}

bool RecordedRequest::HasHeader(std::string_view name) const { return HeaderCount(name) > 0; }

int RecordedRequest::HeaderCount(std::string_view name) const {
  int count = 0;
  ForEachPiece(head, "\r\n", [&](std::string_view line) {
    // The same colon-position rule as Header, so only exact names count, and repeated lines are
    // each counted.
    if (line.find(':') == name.size() && StartsWithIgnoringAsciiCase(line, name)) ++count;
  });
  return count;
}

TestServer::TestServer() {
  // The process id and a per-process serial make the port file's name unique, so servers in
  // parallel test programs, or several in one program, never read each other's file.
  static std::atomic<int> serial = 0;
  const std::string portFile = std::string(kWorkDir) + "/port-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++serial);
  const std::string portFileHere = WindowsPath(portFile);
  // A stale file of that name would otherwise be read as this server's ports.
  DeleteFileA(portFileHere.c_str());
  CreateDirectoryA(WindowsPath(kWorkDir).c_str(), nullptr);
  const std::string cert = std::string(kCertDir);
  // The script runs under Linux, so the command carries Linux paths; only this process uses the Z:
  // forms.
  const std::string command = "/usr/bin/python3 " + std::string(kScript) + " --port-file " + portFile +
                              " --lifetime 300 --tls " + cert + "/trusted-cert.pem " + cert + "/trusted-key.pem" +
                              " --tls " + cert + "/untrusted-cert.pem " + cert + "/untrusted-key.pem";
  std::wstring wide(command.begin(), command.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Wine starts a Linux program detached: the handles it returns are of no use.
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);

  std::string line;
  // Polls every 20 ms for up to 15 s, stopping as soon as the file has content.
  for (int waited = 0; waited < 15000 && line.empty(); waited += 20) {
    Sleep(20);
    line = ReadWholeFile(portFileHere);
  }
  DeleteFileA(portFileHere.c_str());
  const int port = PortAfter(line, "http=");
  // The https part runs to the line's end, such as "41001,41002": atoi takes the trusted port
  // 41001 and PortAfter the untrusted one, 41002.
  const std::string https = TextBetween(line + "\n", "https=", "\n");
  httpsPort_ = std::atoi(https.c_str());
  untrustedPort_ = PortAfter(https, ",");
  // Without an HTTP port, port_ stays 0 and Started reports false.
  if (port == 0) return;
  // The server ends when this connection closes, so it cannot outlive the
  // test program, whichever way that ends.
  SOCKET lifeline = Connect(port, 10000);
  if (lifeline == INVALID_SOCKET || !SendAll(lifeline, "GET /__lifeline HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return;
  // Kept as an integer so the header needs no Winsock types; the member's all-ones default equals
  // INVALID_SOCKET.
  lifeline_ = static_cast<std::uintptr_t>(lifeline);
  port_ = port;
}

TestServer::~TestServer() {
  // Quits only a server that started; closing the lifeline afterwards would also end it on its
  // own.
  if (port_) ControlRequest(port_, "GET", "/__quit");
  if (lifeline_ != static_cast<std::uintptr_t>(INVALID_SOCKET)) closesocket(static_cast<SOCKET>(lifeline_));
}

std::string TestServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string TestServer::HttpsUrl() const { return "https://localhost:" + std::to_string(httpsPort_); }
std::string TestServer::UntrustedHttpsUrl() const { return "https://localhost:" + std::to_string(untrustedPort_); }

bool TestServer::SetRoute(const TestRoute& route) {
  // The route goes as "name: value" lines, a blank line, then the body as raw bytes; the control
  // request's Content-Length carries the exact size, so bodies with NUL bytes arrive whole.
  std::string text = "path: " + route.path + "\nstatus: " + route.status + "\n";
  for (const std::string& header : route.headers) text += "header: " + header + "\n";
  text += "content-length: " + route.contentLength + "\n";
  if (route.chunked) text += "chunked: yes\n";
  if (route.delayMs) text += "delay-ms: " + std::to_string(route.delayMs) + "\n";
  if (route.throttleBytes) {
    text += "throttle: " + std::to_string(route.throttleBytes) + " " + std::to_string(route.throttleIntervalMs) + "\n";
  }
  if (route.cutAfter) text += "cut-after: " + std::to_string(*route.cutAfter) + "\n";
  if (route.closeWithoutReply) text += "close-without-reply: yes\n";
  if (route.neverAnswer) text += "never-answer: yes\n";
  text += "\n" + route.body;
  return OkBody(ControlRequest(port_, "POST", "/__route", text)).has_value();
}

std::vector<RecordedRequest> TestServer::Requests() const {
  std::vector<RecordedRequest> requests;
  const std::optional<std::string> log = OkBody(ControlRequest(port_, "GET", "/__requests"));
  if (!log) return requests;
  // Each record is a line "headSize bodySize connection" followed by exactly that many head and
  // body bytes; e.g. "40 4 1\n" plus 44 bytes puts the next record 51 bytes further on.
  for (size_t at = 0; at < log->size();) {
    const size_t newline = log->find('\n', at);
    if (newline == std::string::npos) break;
    const std::string sizes = log->substr(at, newline - at);
    const size_t headSize = std::strtoul(sizes.c_str(), nullptr, 10);
    char* end = nullptr;
    // end is left just after the body size, where the connection number is read next.
    const size_t bodySize = std::strtoul(sizes.c_str() + sizes.find(' '), &end, 10);
    RecordedRequest request;
    request.head = log->substr(newline + 1, headSize);
    request.body = log->substr(newline + 1 + headSize, bodySize);
    request.connection = static_cast<int>(std::strtol(end, nullptr, 10));
    const std::string requestLine = request.head.substr(0, request.head.find("\r\n"));
    request.method = requestLine.substr(0, requestLine.find(' '));
    // The target is what lies between the first two spaces of the request line, e.g. "/made?q=1"
    // in "POST /made?q=1 HTTP/1.1".
    request.target = TextBetween(requestLine, " ", " ");
    requests.push_back(std::move(request));
    at = newline + 1 + headSize + bodySize;
  }
  return requests;
}

bool TestServer::SetConnectionDelay(int ms) { return Setting("connection-delay-ms", ms); }

bool TestServer::SetKeepAlive(int ms) { return Setting("keep-alive-ms", ms); }

bool TestServer::Setting(std::string_view name, int value) {
  // Sent as one "name: value" line, the same form the route text uses.
  const std::string line = std::string(name) + ": " + std::to_string(value) + "\n";
  return OkBody(ControlRequest(port_, "POST", "/__settings", line)).has_value();
}

bool TestServer::Reset() { return OkBody(ControlRequest(port_, "POST", "/__reset")).has_value(); }

bool TestServer::TrustTestCertificate() {
  // Reads the DER form of the trusted certificate; false when the file is missing or empty, or
  // when the Root store refuses it.
  const std::string der = ReadWholeFile(WindowsPath(std::string(kCertDir) + "/trusted-cert.der"));
  return !der.empty() && CertAddEncodedCertificateToSystemStoreA(
                             "Root", reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
}

int TestServer::ClosedPort() {
  if (!StartWinsock()) return 0;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // Binding to port 0 lets the system pick a free loopback port, which getsockname reports; once
  // the socket closes, nothing listens on it.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(s);
  return ntohs(address.sin_port);
}

}  // namespace yz::test
