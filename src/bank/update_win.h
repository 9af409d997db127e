// The bank update on Windows: the version check against the announcement
// page, and the download that replaces the bank only with a bank.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bank/update.h"

namespace yz {

// The announcement page: a forum thread on the project's host, plain HTTP.
// The host is a reserved name until the project's forum is named here: no
// stranger can ever answer for it.
inline constexpr std::string_view kAnnouncementUrl = "http://bbs.yanzhou.example/thread-10870471-1-1.html";

struct VersionCheck {
  std::string localVersion;                 // the bank file's "版本：" field
  std::optional<Announcement> announcement;  // nothing when the page said nothing usable
};

// Reads the local version and fetches the page. Blocks: run it on a worker.
VersionCheck CheckBankVersion(std::string_view bankPath, std::string_view pageUrl);

enum class DownloadResult {
  kReplaced,       // the bank file now holds the download
  kFailed,         // nothing arrived, or the download broke off
  kNotABank,       // something arrived, but not a bank the tool can read
  kNotReplaceable, // the bank file could not be replaced
};

// Downloads address through the system's URL download service into a
// temporary file beside the bank file, and moves it over the bank in one
// step when it is a bank; otherwise the old bank stays as it was and the
// temporary file goes. A missing folder is made. progress receives 0 to
// 1000 on the downloading thread. Blocks: run it on a worker.
DownloadResult DownloadBank(std::string_view address, std::string_view bankPath,
                            const std::function<void(int position)>& progress);

}  // namespace yz
