#include "web/url_download_win.h"

#include <urlmon.h>

#include "toolkit/com_win.h"
#include "toolkit/wide_win.h"

namespace yz {
namespace {

using Progress = std::function<void(std::int64_t progress, std::int64_t maximum)>;

// Reports the download's progress; lives on the downloading thread's stack
// for the one call that uses it.
class ProgressCallback final : public IBindStatusCallback {
 public:
  explicit ProgressCallback(const Progress& progress) : progress_(progress) {}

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
      if (progress_) progress_(progress, maximum);
    } catch (...) {
      // Progress is only shown; a failure to show it does not stop the download.
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO*) override {
    // Always from the server: a cached copy could be an older file.
    if (flags) *flags |= BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

 private:
  const Progress& progress_;
};

}  // namespace

HRESULT DownloadUrlToFile(std::string_view url, std::string_view path, const Progress& progress) {
  const std::wstring wideUrl = WidePath(url);
  const std::wstring widePath = WidePath(path);
  if (wideUrl.empty() || widePath.empty()) return E_INVALIDARG;
  const ComInit com;
  ProgressCallback callback(progress);
  return URLDownloadToFileW(nullptr, wideUrl.c_str(), widePath.c_str(), 0, &callback);
}

}  // namespace yz
