/*
 * Reads and writes the announcement that offers a newer bank, and decides whether a downloaded
 * bank file may replace the old one. ReadAnnouncementPage percent-decodes the whole fetched page,
 * then hands it to ReadAnnouncement, which takes the version, address and signature found between
 * their markers and the field end. AnnouncementText writes those fields back with each "%"
 * escaped, so a later decode restores them. CheckDownloadedBank applies its refusals in a fixed
 * order, and the last two functions turn an outcome or a byte count into what the user sees.
 */
#include "bank/update.h"

#include <algorithm>

#include "bank/bank_file.h"
#include "bank/bank_signature.h"
#include "toolkit/base64.h"
#include "toolkit/codepage.h"
#include "toolkit/hex.h"
#include "toolkit/text.h"
#include "toolkit/text_markers.h"
#include "web/url.h"
#include "web/url_encoding.h"

namespace yz {
namespace {

// Writes the byte as "%" and two upper-case hex digits, high half first: 0x20 gives "%20".
void AppendEscape(std::string& out, unsigned char byte) {
  out += '%';
  out += kUpperHexDigits[byte >> 4];
  out += kUpperHexDigits[byte & 15];
}

// Each "%" as "%25": the page is percent-decoded as a whole before it is read.
std::string EscapePercent(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Control bytes reject the whole address. A "%" already followed by two hex digits is kept as an
// escape, and any other "%" becomes "%25". Space, the quote mark and the other listed ASCII bytes
// are escaped. The result still has to pass DownloadableAddress.
std::optional<std::string> AnnouncedAddress(std::string_view address) {
  address = Trim(address, " \t\r\n");
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    const auto byte = static_cast<unsigned char>(address[i]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (byte >= 0x80) {
      // A GBK character, as the UTF-8 a server expects in an address.
      if (i + 1 >= address.size()) return std::nullopt;
      const std::string utf8 = GbkToUtf8(address.substr(i, 2));
      if (utf8.empty()) return std::nullopt;
      for (char u : utf8) AppendEscape(out, static_cast<unsigned char>(u));
      // Skips the trail byte, which was already converted together with its lead byte.
      ++i;
    } else if (byte == '%') {
      // Both digits must lie inside the text, so a trailing "%4" is written as "%254".
      const bool escape =
          i + 2 < address.size() && HexDigitValue(address[i + 1]) >= 0 && HexDigitValue(address[i + 2]) >= 0;
      if (escape) {
        out += '%';
      } else {
        AppendEscape(out, byte);
      }
    } else if (std::string_view(" \"#<>\\^`{|}").find(static_cast<char>(byte)) != std::string_view::npos) {
      AppendEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return DownloadableAddress(out);
}

std::optional<Announcement> ReadAnnouncement(std::string_view pageText) {
  const std::string text = TextFromBytes(pageText);
  Announcement announcement{.version = TextBetween(text, kAnnouncedVersionMarker, kFieldEnd)};
  if (announcement.version.empty()) return std::nullopt;
  // An address that cannot be used leaves the field empty instead of rejecting the announcement;
  // only an empty version does that.
  announcement.address = AnnouncedAddress(TextBetween(text, kAnnouncedAddressMarker, kFieldEnd)).value_or("");
  const std::string signature = TextBetween(text, kAnnouncedSignatureMarker, kFieldEnd);
  // A signature that fails to decode, or has the wrong length, is ignored and the field keeps its
  // default.
  if (const auto bytes = DecodeBase64(signature); bytes && bytes->size() == kSignatureBytes) {
    announcement.signature = *bytes;
  }
  return announcement;
}

std::optional<Announcement> ReadAnnouncementPage(std::string_view pageBytes) {
  // The whole page: a zero byte is replaced like any other that is no text.
  std::string page(pageBytes);
  std::replace(page.begin(), page.end(), '\0', '?');
  const std::string decoded = UrlDecode(page);
  // The page is tried first as UTF-8 converted to GBK, and only when that yields no version is it
  // read unconverted.
  if (auto announcement = ReadAnnouncement(GbkFromUtf8(decoded))) return announcement;
  return ReadAnnouncement(decoded);
}

std::string AnnouncementText(std::string_view version, std::string_view address, std::string_view signature) {
  std::string text;
  text.append(kAnnouncedVersionMarker).append(EscapePercent(version)).append(kFieldEnd).append("\r\n");
  text.append(kAnnouncedAddressMarker).append(EscapePercent(address)).append(kFieldEnd).append("\r\n");
  text.append(kAnnouncedSignatureMarker).append(EncodeBase64(signature)).append(kFieldEnd).append("\r\n");
  return text;
}

std::optional<DownloadResult> CheckDownloadedBank(std::string_view fileBytes, const Announcement& announcement,
                                                  const SignatureCheck& verify, std::uint64_t largest) {
  // Size is checked first, so an oversized file never reaches the signature check.
  if (fileBytes.size() > largest) return DownloadResult::kTooLarge;
  // Nothing of a file is parsed before its signature says whose it is.
  if (!announcement.OffersBank() || !verify || !verify(fileBytes, announcement.signature)) {
    return DownloadResult::kBadSignature;
  }
  if (!BankFileProblem(fileBytes).empty()) return DownloadResult::kNotABank;
  // The version is read only after the file has passed the bank-format check.
  if (BankFileVersion(fileBytes) != announcement.version) return DownloadResult::kOtherVersion;
  return std::nullopt;
}

std::string DownloadFailureDetail(DownloadResult result) {
  switch (result) {
    case DownloadResult::kReplaced: return {};
    case DownloadResult::kFailed: return "下载失败：网络中断或服务器没有回应，原题库未改动";
    case DownloadResult::kTimedOut: return "下载超时，原题库未改动";
    case DownloadResult::kTooLarge: return "下载的文件过大，不是题库，原题库未改动";
    case DownloadResult::kBadSignature: return "下载的题库签名不符，可能被篡改，原题库未改动";
    case DownloadResult::kNotABank: return "下载到的不是题库，原题库未改动";
    case DownloadResult::kOtherVersion: return "下载到的题库不是公告的版本，原题库未改动";
    case DownloadResult::kNotReplaceable: return "无法替换题库文件（可能正被占用），原题库未改动";
    case DownloadResult::kRestored: return "新题库无法载入，已恢复原题库";
    case DownloadResult::kNotRestored: return "新题库无法载入，原题库未能恢复，保存在“库\\tk.txt.bak”";
  }
  return {};
}

int DownloadProgress(std::int64_t progress, std::int64_t maximum) {
  // For example, 3 of 7 gives 428 (3000 / 7, truncated), and a nonpositive progress or maximum
  // gives 0.
  if (maximum <= 0 || progress <= 0) return 0;
  if (progress >= maximum) return 1000;
  // progress < maximum here, so progress * 1000 / maximum fits when computed
  // as a share of the maximum.
  return static_cast<int>(static_cast<long double>(progress) * 1000 / maximum);
}

}  // namespace yz
