// The bank update on Windows: the version check against the announcement
// page, and the download that replaces the bank only with the announced,
// signed bank, keeping the old one until the new one has loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "update/update.h"

namespace yz {

// The announcement page: a forum thread on the project's host, plain HTTP.
// The host is a reserved name until the project's forum is named here: no
// stranger can ever answer for it.
inline constexpr std::string_view kAnnouncementUrl = "http://bbs.yanzhou.example/thread-10870471-1-1.html";

// The page arrives within this, however slowly it trickles in.
inline constexpr int kAnnouncementDeadlineMs = 20 * 1000;
// A bank download ends within this, whether bytes still come or not: the
// largest bank the tool takes at about 2.5 Mbit/s.
inline constexpr int kBankDownloadDeadlineMs = 15 * 60 * 1000;

// The file beside the bank that holds a download until it is checked, and
// the old bank after a replace.
inline constexpr std::string_view kBankDownloadSuffix = ".download";
inline constexpr std::string_view kBankBackupSuffix = ".bak";

struct VersionCheck {
  std::string localVersion;                 // the bank file's "版本：" field
  std::optional<Announcement> announcement;  // nothing when the page said nothing usable
};

// Reads the local version and the page within kAnnouncementDeadlineMs: up
// to kLongestAnnouncementPage bytes, or until it holds the whole
// announcement. Blocks: run it on a worker.
VersionCheck CheckBankVersion(std::string_view bankPath, std::string_view pageUrl);

// Puts the old bank back when an update was cut between the two steps of
// its replace (a power cut, the process ended): the bank file is missing
// and the backup is there. Call it before the bank is loaded or its version
// read. True when it put the backup back.
bool RestoreInterruptedUpdate(std::string_view bankPath);

// The steps of the replace, for tests that look at what others can do in
// between.
enum class ReplaceStep {
  kChecked,         // the download passed its checks and is held open
  kBankMovedAside,  // the old bank is the backup; the download takes its name next
};

struct BankDownload {
  Announcement announcement{};  // the bank's address, version and signature
  std::string publicKeyPem{};   // the key the signature must verify against: the exe's own
  // Receives 0 to 1000 on the download's thread.
  std::function<void(int position)> progress{};
  // Loads the bank once the download has replaced its file: from the bytes
  // that were verified, never the file read again; false when it did not
  // load. Called again with nothing after the old bank is back: load the file.
  std::function<bool(std::optional<std::string_view> verifiedBytes)> loadBank{};
  std::uint64_t largest = kLargestBankFile;
  int deadlineMs = kBankDownloadDeadlineMs;
  // Tests: called on the download's thread at each step of the replace.
  std::function<void(ReplaceStep step)> onStep{};
};

// Downloads the announced bank through the system's URL download service
// into bankPath + ".download", bounded by the size cap and the deadline,
// and checks it (CheckDownloadedBank, the signature with the system's own
// cryptography). The file stays open from its check until it has taken the
// bank's place, shared for reading alone, and is moved by that handle: the
// bytes that take the bank's place are the bytes verified. A bank that
// passes is flushed to disk; the old bank moves to bankPath + ".bak" and the
// download takes its name; when it does not load, the old one comes back
// from there. The ".download" file is gone afterwards whatever happened; a
// missing folder is made. Blocks: run it on a worker.
DownloadResult DownloadBank(const BankDownload& download, std::string_view bankPath);

}  // namespace yz
