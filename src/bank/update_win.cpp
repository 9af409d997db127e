#include "bank/update_win.h"

#include <windows.h>

#include "bank/bank_file.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/text.h"
#include "toolkit/wide_win.h"
#include "web/http_wininet_win.h"
#include "web/url.h"
#include "web/url_download_win.h"
#include "web/url_encoding.h"

namespace yz {
namespace {

constexpr std::string_view kPartSuffix = ".download";

}  // namespace

VersionCheck CheckBankVersion(std::string_view bankPath, std::string_view pageUrl) {
  VersionCheck check{.localVersion = BankFileVersion(ReadWholeFile(bankPath)), .announcement = std::nullopt};
  WinInetOutputs out;
  const std::string page = HttpFetchWinInet(pageUrl, {}, &out);
  // A page that did not arrive whole, or not at all, announces nothing.
  if (!out.complete || out.statusCode != 200) return check;
  // The page is UTF-8, its markers maybe percent-encoded; a page that is no
  // UTF-8 at all is taken as the GBK that Chinese forums also serve.
  const std::string decoded = UrlDecode(TextFromBytes(page));
  const bool utf8 = decoded.empty() || !ToUtf16(decoded, CodePage::kUtf8).empty();
  check.announcement = ReadAnnouncement(utf8 ? GbkFromUtf8(decoded) : decoded);
  return check;
}

DownloadResult DownloadBank(std::string_view address, std::string_view bankPath,
                            const std::function<void(int position)>& progress) {
  const std::optional<std::string> url = DownloadableAddress(address);
  if (!url) return DownloadResult::kFailed;
  const std::string partPath = std::string(bankPath).append(kPartSuffix);
  const std::wstring bank = WidePath(bankPath);
  const std::wstring part = WidePath(partPath);
  if (bank.empty() || part.empty()) return DownloadResult::kFailed;
  // The folder "库" may be missing.
  if (const size_t slash = bank.find_last_of(L"\\/"); slash != std::wstring::npos) {
    CreateDirectoryW(bank.substr(0, slash).c_str(), nullptr);
  }
  // A file left by an earlier run is no download of this one.
  DeleteFileW(part.c_str());

  const HRESULT hr = DownloadUrlToFile(*url, partPath, [&progress](std::int64_t done, std::int64_t maximum) {
    if (progress) progress(DownloadProgress(done, maximum));
  });
  if (FAILED(hr)) {
    DeleteFileW(part.c_str());
    return DownloadResult::kFailed;
  }
  // The service reports success for a 404 or an error page too: only a bank
  // the tool can read may replace the one it has.
  if (!BankFileProblem(ReadWholeFile(partPath)).empty()) {
    DeleteFileW(part.c_str());
    return DownloadResult::kNotABank;
  }
  if (!MoveFileExW(part.c_str(), bank.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(part.c_str());
    return DownloadResult::kNotReplaceable;
  }
  return DownloadResult::kReplaced;
}

}  // namespace yz
