#include "web/url_download_win.h"

#include <urlmon.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/com_win.h"
#include "base/wide_win.h"

namespace yz {
namespace {

using Progress = std::function<void(std::int64_t progress, std::int64_t maximum)>;
using Clock = std::chrono::steady_clock;

// Reports the download's progress and enforces its limits; lives on the
// caller's stack for the one call that uses it. urlmon reports progress only
// while bytes arrive, so a watchdog ends a download that has gone silent by
// aborting its binding.
class ProgressCallback final : public IBindStatusCallback {
 public:
  ProgressCallback(const Progress& progress, const UrlDownloadLimits& limits)
      : progress_(progress), maxBytes_(limits.maxBytes) {
    if (limits.deadlineMs > 0) deadline_ = Clock::now() + std::chrono::milliseconds(limits.deadlineMs);
  }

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
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override {
    const std::lock_guard lock(mutex_);
    binding_ = binding;
    return timedOut_ ? E_ABORT : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG maximum, ULONG, LPCWSTR) override {
    {
      const std::lock_guard lock(mutex_);
      if (maxBytes_ > 0 && (progress > maxBytes_ || maximum > maxBytes_)) tooLarge_ = true;
      if (deadline_ && Clock::now() >= *deadline_) timedOut_ = true;
      if (tooLarge_ || timedOut_) return E_ABORT;
    }
    try {
      if (progress_) progress_(progress, maximum);
    } catch (...) {
      // Progress is only shown; a failure to show it does not stop the download.
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override {
    const std::lock_guard lock(mutex_);
    binding_.Reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO*) override {
    // Always from the server: a cached copy could be an older file.
    if (flags) *flags |= BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

  // The download has returned: the watchdog may go.
  void Finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }

  // The watchdog: waits until the download returns; once the deadline has
  // passed, aborts each binding it sees until then.
  void Watch() {
    std::unique_lock lock(mutex_);
    if (!deadline_ || changed_.wait_until(lock, *deadline_, [this] { return finished_; })) return;
    timedOut_ = true;
    IBinding* aborted = nullptr;
    while (!finished_) {
      if (binding_ && binding_.Get() != aborted) {
        const Microsoft::WRL::ComPtr<IBinding> binding = binding_;
        aborted = binding.Get();
        lock.unlock();
        binding->Abort();
        lock.lock();
      }
      changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; });
    }
  }

  UrlDownloadOutputs Outputs() {
    const std::lock_guard lock(mutex_);
    return {.tooLarge = tooLarge_, .timedOut = timedOut_};
  }

 private:
  const Progress& progress_;
  const std::uint64_t maxBytes_;
  std::optional<Clock::time_point> deadline_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Microsoft::WRL::ComPtr<IBinding> binding_;  // the running binding, between its start and its stop
  bool finished_ = false;
  bool tooLarge_ = false;
  bool timedOut_ = false;
};

}  // namespace

HRESULT DownloadUrlToFile(std::string_view url, std::string_view path, const Progress& progress,
                          const UrlDownloadLimits& limits, UrlDownloadOutputs* out) {
  if (out) *out = {};
  const std::wstring wideUrl = WidePath(url);
  const std::wstring widePath = WidePath(path);
  if (wideUrl.empty() || widePath.empty()) return E_INVALIDARG;
  ProgressCallback callback(progress, limits);
  HRESULT hr = E_FAIL;
  // The download and its watchdog each run on a thread of their own in the
  // multi-threaded apartment, where the watchdog may call the binding that
  // the download's thread holds; the caller's own thread may be in any
  // apartment, or in none.
  std::thread download;
  try {
    download = std::thread([&] {
      const ComInit com(COINIT_MULTITHREADED);
      hr = URLDownloadToFileW(nullptr, wideUrl.c_str(), widePath.c_str(), 0, &callback);
      callback.Finish();
    });
  } catch (const std::system_error&) {
    return E_OUTOFMEMORY;
  }
  std::thread watchdog;
  try {
    watchdog = std::thread([&] {
      const ComInit com(COINIT_MULTITHREADED);
      callback.Watch();
    });
  } catch (const std::system_error&) {
    // Without its watchdog the deadline still holds while bytes arrive.
  }
  download.join();
  if (watchdog.joinable()) watchdog.join();
  if (out) *out = callback.Outputs();
  return hr;
}

}  // namespace yz
