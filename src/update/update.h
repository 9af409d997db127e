// The check for a newer bank: the announcement page names a version, an
// address and the bank's signature; a downloaded file replaces the bank only
// when it is the announced bank, signed with the key the exe trusts.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The page's markers (ASCII equals signs, unlike the bank file's "版本："),
// each value ended by "#".
inline constexpr std::string_view kAnnouncedVersionMarker = "\xB0\xE6\xB1\xBE=";    // 版本=
inline constexpr std::string_view kAnnouncedAddressMarker = "\xB5\xD8\xD6\xB7=";    // 地址=
inline constexpr std::string_view kAnnouncedSignatureMarker = "\xC7\xA9\xC3\xFB=";  // 签名=

// The page is read up to this many bytes, or until it holds the whole
// announcement (HoldsWholeAnnouncement): a forum thread's page is commonly
// 100 to 400 KB, and its first post, which holds the markers, may stand
// after most of that.
inline constexpr size_t kLongestAnnouncementPage = 2 * 1024 * 1024;
// A downloaded bank may hold this many bytes: well above the largest bank
// the benchmarks load (400,000 entries of real text, about 150 MB), and
// little enough for the 32-bit tool to read and decode.
inline constexpr std::uint64_t kLargestBankFile = 256 * 1024 * 1024;

struct Announcement {
  std::string version{};    // never empty
  std::string address{};    // as AnnouncedAddress makes it; empty when the page names none to download
  std::string signature{};  // r and s, 64 bytes; empty when the page carries none that reads as one

  // Whether the page offers a bank to download: an address and a signature.
  bool OffersBank() const { return !address.empty() && !signature.empty(); }
};

// The announcement in the page's text, already decoded to GBK. Nothing when
// the page names no version.
std::optional<Announcement> ReadAnnouncement(std::string_view pageText);

// The announcement in the page's bytes as they arrived: percent escapes
// decoded (a forum may escape the markers), then read as UTF-8 with every
// byte that is no UTF-8 replaced, so that one stray byte spoils nothing;
// only when that finds no version is the page read as GBK.
std::optional<Announcement> ReadAnnouncementPage(std::string_view pageBytes);

// Whether the page's bytes so far hold the whole announcement: the three
// markers, each with its value ended by "#", in the reading that
// ReadAnnouncementPage takes. Whatever follows then changes nothing of what
// it reads (values are read at their markers' first occurrence), so the rest
// of the page need not be read; only a page read as GBK whose rest held the
// version marker in UTF-8 would be read otherwise whole.
bool HoldsWholeAnnouncement(std::string_view pageBytes);

// Tells, as a page arrives piece by piece, when it holds the whole
// announcement. HoldsWholeAnnouncement reads the page so far, decoded, so it
// is asked only once the new bytes have shown each marker in a form pages
// give it (UTF-8 or GBK, as it is or percent-encoded), and after that again
// only when the page has grown by an eighth (16 KB at least): a page of 2 MB
// costs one pass over its bytes and a few readings. A page that spells its
// markers otherwise is read to its end (2 MB at most).
class AnnouncementWatch {
 public:
  bool Whole(std::string_view pageSoFar);

 private:
  size_t scanned_ = 0;  // bytes looked through for the markers
  bool seen_[3] = {};   // version, address, signature
  size_t askedAt_ = 0;  // the page's size when last asked; 0: never
};

// Versions compared as dot-separated parts, part by part: parts of digits as
// numbers (2026.12.10 after 2026.12.9, 01 the same as 1), any other part as
// text, after every number; a version that goes on where the other ends is
// the later (1.2.1 after 1.2, and anything after no version at all).
std::strong_ordering CompareVersions(std::string_view a, std::string_view b);

// Whether a bank of the announced version replaces one of the local
// version: only a later one does, so that a page that was tampered with
// cannot bring back an older bank, however properly it was signed once.
inline bool IsNewerVersion(std::string_view announced, std::string_view local) {
  return CompareVersions(announced, local) > 0;
}

// An address as the tool downloads it, `tkbank announce` announces it and the
// page gives it back: trimmed, a space and the bytes no address may hold as
// they are ("#", quotes, angle brackets and the like) percent-escaped, a "%"
// that starts no escape escaped too, a GBK character as its UTF-8 escapes.
// Nothing for what is no http:// or https:// address, or holds control
// characters. What it returns it returns unchanged.
std::optional<std::string> AnnouncedAddress(std::string_view address);

// The page's lines for a bank: "版本=" V "#", "地址=" URL "#" and "签名="
// the signature's Base64 "#", with each "%" escaped, so that
// ReadAnnouncementPage reads back the version, the address and the
// signature. address is one AnnouncedAddress returned.
std::string AnnouncementText(std::string_view version, std::string_view address, std::string_view signature);

enum class DownloadResult {
  kReplaced,        // the bank file now holds the announced bank, and it loaded
  kFailed,          // nothing arrived, or the download broke off
  kTimedOut,        // the download took longer than its deadline
  kTooLarge,        // more than kLargestBankFile
  kBadSignature,    // not signed with the key the exe trusts: not the maintainer's bank
  kNotABank,        // signed, but no bank the tool can read
  kOtherVersion,    // a bank, but not of the announced version
  kNotReplaceable,  // the bank file could not be replaced, and is as it was
  kNotPutBack,      // it could not be replaced, and the old bank, moved aside, could not come back
  kRestored,        // it replaced the bank but did not load: the old bank is back
  kNotRestored,     // it did not load, and the old bank could not come back from the backup
};

// Whether signature (r and s) was made over bytes with the trusted key.
using SignatureCheck = std::function<bool(std::string_view bytes, std::string_view signature)>;

// Why a downloaded file may not replace the bank, in the order checked: it
// is too large, its signature does not verify (checked before a byte of it
// is parsed), it is no bank (BankFileProblem), or its "版本：" is not the
// announced version. Nothing when it may.
std::optional<DownloadResult> CheckDownloadedBank(std::string_view fileBytes, const Announcement& announcement,
                                                  const SignatureCheck& verify,
                                                  std::uint64_t largest = kLargestBankFile);

// What a failed update tells the player, for the version label's tool tip;
// empty for kReplaced.
std::string DownloadFailureDetail(DownloadResult result);

// The progress bar's position for progress of maximum: 0 to 1000, 0 when
// the maximum is unknown.
int DownloadProgress(std::int64_t progress, std::int64_t maximum);

}  // namespace yz
