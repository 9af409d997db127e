// A download to a file through the system's URL download service (urlmon),
// as the bank update fetches a new bank.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace yz {

// Downloads url into the file at path (GBK texts), always from the server,
// never from the cache. progress, when set, receives the bytes so far and
// the bytes announced (0 when the server sent no length) on the calling
// thread. Blocks: run it on a worker. The service reports success for a 404
// or an error page too, its body written to the file: callers check what
// arrived.
HRESULT DownloadUrlToFile(std::string_view url, std::string_view path,
                          const std::function<void(std::int64_t progress, std::int64_t maximum)>& progress = {});

}  // namespace yz
