#include "update/update_win.h"

#include <windows.h>

#include <algorithm>

#include "bank/bank_file.h"
#include "base/files.h"
#include "base/files_win.h"
#include "base/unique_win.h"
#include "base/wide_win.h"
#include "update/bank_signature.h"
#include "update/bank_signature_win.h"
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

// The downloaded file, held open from its check until it has taken the
// bank's place: shared for reading alone, so that nobody writes to it,
// renames or deletes it meanwhile, and moved by this handle.
struct Download {
  UniqueFile file{};
  std::optional<std::string> bytes{};  // nothing when it could not be read whole
  bool tooLarge = false;
};

Download ReadDownload(const std::wstring& path, std::uint64_t largest) {
  Download download{.file = UniqueFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))};
  LARGE_INTEGER size{};
  if (!download.file || !GetFileSizeEx(download.file.get(), &size)) return download;
  if (static_cast<std::uint64_t>(size.QuadPart) > largest) {
    download.tooLarge = true;
    return download;
  }
  download.bytes = ReadOpenFile(download.file.get(), static_cast<std::uint64_t>(size.QuadPart));
  return download;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives the open file the path's name, a file of that name not replaced:
// the file that moves is the one this handle read, whatever became of the
// name it had.
bool MoveOpenFile(HANDLE file, const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring dos(length, L'\0');
  dos.resize(GetFullPathNameW(path.c_str(), length, dos.data(), nullptr));
  if (dos.empty() || dos.size() >= length) return false;
  // The full path in the system's own form, which every system takes: later
  // ones and Wine convert a DOS path here and pass this form through, while
  // older ones may hand the name on as it is (and Wine takes a bare name as
  // one in the current folder, not the file's).
  std::wstring full;
  if (dos.starts_with(LR"(\\?\)")) {
    full = LR"(\??\)" + dos.substr(4);
  } else if (dos.starts_with(LR"(\\)")) {
    full = LR"(\??\UNC\)" + dos.substr(2);
  } else {
    full = LR"(\??\)" + dos;
  }
  std::string buffer(sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
  std::copy(full.begin(), full.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

bool Loads(const std::function<bool(std::optional<std::string_view>)>& loadBank,
           std::optional<std::string_view> verifiedBytes) {
  if (!loadBank) return true;
  try {
    return loadBank(verifiedBytes);
  } catch (...) {
    return false;
  }
}

void Step(const BankDownload& request, ReplaceStep step) {
  if (request.onStep) request.onStep(step);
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

  Download download = ReadDownload(part, request.largest);
  if (download.tooLarge) return DownloadResult::kTooLarge;
  // The service may report success when the server closed without a word.
  if (!download.file || !download.bytes || download.bytes->empty()) return DownloadResult::kFailed;
  const std::optional<std::string> publicKey = PublicKeyFromPem(request.publicKeyPem);
  const SignatureCheck verify = [&publicKey](std::string_view bytes, std::string_view signature) {
    return publicKey && VerifyBankSignature(bytes, signature, *publicKey);
  };
  if (const auto refusal = CheckDownloadedBank(*download.bytes, request.announcement, verify, request.largest)) {
    return *refusal;
  }
  // On disk before it takes the old bank's place.
  if (!FlushFileBuffers(download.file.get())) return DownloadResult::kNotReplaceable;
  Step(request, ReplaceStep::kChecked);

  // The old bank moves aside, then the download takes its name, as
  // ReplaceFileW does it (which cannot move a file held open). A cut in
  // between leaves no bank and the backup: RestoreInterruptedUpdate puts it
  // back at the next start.
  const bool hadBank = Exists(bank);
  if (hadBank && !MoveFileExW(bank.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return DownloadResult::kNotReplaceable;
  }
  Step(request, ReplaceStep::kBankMovedAside);
  if (!MoveOpenFile(download.file.get(), bank)) {
    if (!hadBank) return DownloadResult::kNotReplaceable;
    return MoveFileExW(backup.c_str(), bank.c_str(), MOVEFILE_WRITE_THROUGH) ? DownloadResult::kNotReplaceable
                                                                            : DownloadResult::kNotPutBack;
  }
  // In place: the handle goes, so that nothing of this process holds the
  // bank should the old one have to come back over it.
  download.file.reset();
  if (Loads(request.loadBank, *download.bytes)) return DownloadResult::kReplaced;

  // The new bank does not load: the old one comes back.
  download.bytes.reset();
  const bool restored = hadBank ? MoveFileExW(backup.c_str(), bank.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                                : DeleteFileW(bank.c_str());
  Loads(request.loadBank, std::nullopt);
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

bool RestoreInterruptedUpdate(std::string_view bankPath) {
  const std::wstring bank = WidePath(bankPath);
  const std::wstring backup = WidePath(std::string(bankPath).append(kBankBackupSuffix));
  if (bank.empty() || backup.empty()) return false;
  const bool bankMissing = GetFileAttributesW(bank.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
  // Never over a bank that appeared meanwhile.
  return bankMissing && Exists(backup) && MoveFileExW(backup.c_str(), bank.c_str(), MOVEFILE_WRITE_THROUGH);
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
