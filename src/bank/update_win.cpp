#include "bank/update_win.h"

#include <windows.h>
#include <urlmon.h>

#include <atomic>

#include "bank/bank_file.h"
#include "ocr/encodings.h"
#include "toolkit/codepage.h"
#include "toolkit/com_win.h"
#include "toolkit/runtime.h"
#include "toolkit/text.h"
#include "toolkit/wide_win.h"
#include "web/http_wininet_win.h"

namespace yz {
namespace {

constexpr std::string_view kPartSuffix = ".download";

// Reports the download's progress; lives on the downloading thread's stack
// for the one call that uses it.
class ProgressCallback final : public IBindStatusCallback {
 public:
  explicit ProgressCallback(const std::function<void(int)>& progress) : progress_(progress) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
      *object = static_cast<IBindStatusCallback*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Owned by the caller's stack: counting would change nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG maximum, ULONG, LPCWSTR) override {
    try {
      if (progress_) progress_(DownloadProgress(progress, maximum));
    } catch (...) {
      // Progress is only shown; a failure to show it does not stop the download.
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO*) override {
    // Always from the server: a cached copy could be an older bank.
    if (flags) *flags |= BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

 private:
  const std::function<void(int)>& progress_;
};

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

  const ComInit com;
  ProgressCallback callback(progress);
  const std::wstring wideUrl = WidePath(*url);
  const HRESULT hr = URLDownloadToFileW(nullptr, wideUrl.c_str(), part.c_str(), 0, &callback);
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
