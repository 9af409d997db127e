// A download to a file through the system's URL download service (urlmon),
// as the bank update fetches a new bank.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace yz {

struct UrlDownloadLimits {
  // The download stops as soon as more bytes than this arrive or are
  // announced; 0: no cap.
  std::uint64_t maxBytes = 0;
  // The download stops this long after it began, whether or not bytes still
  // come, or any come at all; 0: no deadline.
  int deadlineMs = 0;
};

struct UrlDownloadOutputs {
  bool tooLarge = false;  // maxBytes stopped it
  bool timedOut = false;  // the deadline stopped it
};

// Downloads url into the file at path (GBK texts), always from the server,
// never from the cache. progress, when set, receives the bytes so far and
// the bytes announced (0 when the server sent no length), on a thread of
// the download's own. Blocks: run it on a worker. The service reports
// success for a 404 or an error page too, its body written to the file:
// callers check what arrived. A download stopped by its limits returns
// E_ABORT, and the file may hold what came before.
HRESULT DownloadUrlToFile(std::string_view url, std::string_view path,
                          const std::function<void(std::int64_t progress, std::int64_t maximum)>& progress = {},
                          const UrlDownloadLimits& limits = {}, UrlDownloadOutputs* out = nullptr);

}  // namespace yz
