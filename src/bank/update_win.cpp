#include "bank/update_win.h"

#include <windows.h>

#include <algorithm>

#include "bank/bank_file.h"
#include "bank/bank_signature.h"
#include "bank/bank_signature_win.h"
#include "toolkit/files.h"
#include "toolkit/unique_win.h"
#include "toolkit/wide_win.h"
#include "web/http_wininet_win.h"
#include "web/url_download_win.h"

namespace yz {
namespace {

// Deletes the file when it goes out of scope, however the scope is left.
class RemovedOnExit {
 public:
  explicit RemovedOnExit(std::wstring path) : path_(std::move(path)) {}
  ~RemovedOnExit() { DeleteFileW(path_.c_str()); }
  RemovedOnExit(const RemovedOnExit&) = delete;
  RemovedOnExit& operator=(const RemovedOnExit&) = delete;

 private:
  std::wstring path_;
};

// The downloaded file, opened so that nobody else writes to it between the
// check of its bytes and the replace.
struct Download {
  UniqueFile file{};
  std::string bytes{};
  bool tooLarge = false;
};

Download ReadDownload(const std::wstring& path, std::uint64_t largest) {
  Download download{.file = UniqueFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))};
  LARGE_INTEGER size{};
  if (!download.file || !GetFileSizeEx(download.file.get(), &size)) return download;
  if (static_cast<std::uint64_t>(size.QuadPart) > largest) {
    download.tooLarge = true;
    return download;
  }
  download.bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < download.bytes.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(download.bytes.size() - done, 1 << 24));
    DWORD read = 0;
    if (!ReadFile(download.file.get(), download.bytes.data() + done, wanted, &read, nullptr) || read == 0) break;
    done += read;
  }
  download.bytes.resize(done);
  return download;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Puts the download in the bank's place, the old bank becoming the backup.
// False when the bank is as it was.
bool ReplaceBank(const std::wstring& bank, const std::wstring& part, const std::wstring& backup) {
  if (!Exists(bank)) return MoveFileExW(part.c_str(), bank.c_str(), MOVEFILE_WRITE_THROUGH);
  if (ReplaceFileW(bank.c_str(), part.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  // The old bank already went to the backup's name, but the download could
  // not take its place: the old bank goes back.
  if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    MoveFileExW(backup.c_str(), bank.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  return false;
}

bool Loads(const std::function<bool()>& loadBank) {
  if (!loadBank) return true;
  try {
    return loadBank();
  } catch (...) {
    return false;
  }
}

DownloadResult DownloadAndReplace(const BankDownload& request, std::string_view bankPath) {
  const std::wstring bank = WidePath(bankPath);
  const std::wstring part = WidePath(std::string(bankPath).append(kBankDownloadSuffix));
  const std::wstring backup = WidePath(std::string(bankPath).append(kBankBackupSuffix));
  if (bank.empty() || part.empty() || backup.empty() || !request.announcement.OffersBank()) {
    return DownloadResult::kFailed;
  }
  // The folder "库" may be missing.
  if (const size_t slash = bank.find_last_of(L"\\/"); slash != std::wstring::npos) {
    CreateDirectoryW(bank.substr(0, slash).c_str(), nullptr);
  }
  // A file left by an earlier run is no download of this one; whatever this
  // one leaves goes too.
  DeleteFileW(part.c_str());
  const RemovedOnExit partGoes(part);

  UrlDownloadOutputs out;
  const HRESULT hr = DownloadUrlToFile(
      request.announcement.address, GbkFromWide(part),
      [&request](std::int64_t done, std::int64_t maximum) {
        if (request.progress) request.progress(DownloadProgress(done, maximum));
      },
      {.maxBytes = request.largest, .deadlineMs = request.deadlineMs}, &out);
  if (out.tooLarge) return DownloadResult::kTooLarge;
  if (out.timedOut) return DownloadResult::kTimedOut;
  if (FAILED(hr)) return DownloadResult::kFailed;

  {
    Download download = ReadDownload(part, request.largest);
    if (download.tooLarge) return DownloadResult::kTooLarge;
    // The service may report success when the server closed without a word.
    if (!download.file || download.bytes.empty()) return DownloadResult::kFailed;
    const std::optional<std::string> publicKey = PublicKeyFromPem(request.publicKeyPem);
    const SignatureCheck verify = [&publicKey](std::string_view bytes, std::string_view signature) {
      return publicKey && VerifyBankSignature(bytes, signature, *publicKey);
    };
    if (const auto refusal = CheckDownloadedBank(download.bytes, request.announcement, verify, request.largest)) {
      return *refusal;
    }
    // On disk before it takes the old bank's place: a power cut then leaves
    // one whole bank or the other.
    if (!FlushFileBuffers(download.file.get())) return DownloadResult::kNotReplaceable;
  }
  const bool hadBank = Exists(bank);
  if (!ReplaceBank(bank, part, backup)) return DownloadResult::kNotReplaceable;
  if (Loads(request.loadBank)) return DownloadResult::kReplaced;

  // The new bank does not load: the old one comes back.
  const bool restored = hadBank ? MoveFileExW(backup.c_str(), bank.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                                : DeleteFileW(bank.c_str());
  Loads(request.loadBank);
  return restored ? DownloadResult::kRestored : DownloadResult::kNotRestored;
}

}  // namespace

VersionCheck CheckBankVersion(std::string_view bankPath, std::string_view pageUrl) {
  VersionCheck check{.localVersion = BankFileVersion(ReadWholeFile(bankPath)), .announcement = std::nullopt};
  WinInetOutputs out;
  AnnouncementWatch watch;
  const std::string page = HttpFetchWinInet(pageUrl,
                                            {.deadlineMs = kAnnouncementDeadlineMs,
                                             .maxBytes = kLongestAnnouncementPage,
                                             .stopWhen = [&watch](std::string_view body) { return watch.Whole(body); }},
                                            &out);
  // A page that did not arrive, or broke off before its whole announcement
  // or its first 2 MB, announces nothing.
  if (out.statusCode != 200 || !(out.complete || out.cut || out.stopped)) return check;
  check.announcement = ReadAnnouncementPage(page);
  return check;
}

DownloadResult DownloadBank(const BankDownload& download, std::string_view bankPath) {
  try {
    return DownloadAndReplace(download, bankPath);
  } catch (...) {
    // Out of memory reading a large file, say: the guard has removed the
    // download, and the bank was not touched, or is back.
    return DownloadResult::kFailed;
  }
}

}  // namespace yz
