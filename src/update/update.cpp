#include "update/update.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bank/bank_file.h"
#include "base/base64.h"
#include "base/codepage.h"
#include "base/hex.h"
#include "base/text.h"
#include "base/text_markers.h"
#include "update/bank_signature.h"
#include "web/url.h"
#include "web/url_encoding.h"

namespace yz {
namespace {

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

// The page's text, decoded as the announcement is read from it: percent
// escapes decoded, then UTF-8 (every byte that is no UTF-8 replaced), or,
// when that names no version, the bytes as they are, for a GBK page. A zero
// byte is replaced like any other that is no text.
std::string PageText(std::string_view pageBytes) {
  std::string page(pageBytes);
  std::replace(page.begin(), page.end(), '\0', '?');
  std::string decoded = UrlDecode(page);
  std::string utf8 = GbkFromUtf8(decoded);
  if (!TextBetween(TextFromBytes(utf8), kAnnouncedVersionMarker, kFieldEnd).empty()) return utf8;
  return decoded;
}

// Whether the text holds the marker and, after it, the "#" that ends its value.
bool HoldsField(std::string_view text, std::string_view marker) {
  const size_t at = FindOnCharacter(text, marker);
  return at != std::string_view::npos && FindOnCharacter(text, kFieldEnd, at + marker.size()) != std::string_view::npos;
}

// A marker in the forms a page gives it: its characters in UTF-8 or GBK,
// as they are or percent-encoded in upper or lower case, then its "=", as
// it is or escaped too.
class MarkerForms {
 public:
  explicit MarkerForms(std::string_view marker) {
    const std::string_view name = marker.substr(0, marker.size() - 1);
    for (const std::string& form : {GbkToUtf8(name), std::string(name)}) {
      std::string upper, lower;
      for (char c : form) {
        const auto byte = static_cast<unsigned char>(c);
        upper.append({'%', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 15]});
        lower.append({'%', kLowerHexDigits[byte >> 4], kLowerHexDigits[byte & 15]});
      }
      forms_.insert(forms_.end(), {form + "=", upper + "=", upper + "%3D", lower + "=", lower + "%3d"});
    }
  }

  bool In(std::string_view bytes) const {
    return std::any_of(forms_.begin(), forms_.end(),
                       [bytes](const std::string& form) { return bytes.find(form) != std::string_view::npos; });
  }

 private:
  std::vector<std::string> forms_;
};

// The longest form: two characters of three UTF-8 bytes and the "=", each
// as "%XX".
constexpr size_t kLongestMarkerForm = 21;

bool IsNumber(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::strong_ordering ComparePart(std::string_view a, std::string_view b) {
  const bool aNumber = IsNumber(a), bNumber = IsNumber(b);
  if (aNumber != bNumber) return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
  if (!aNumber) return a <=> b;
  // Numbers of any length: without leading zeros, the longer is the larger.
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a <=> b;
}

// The parts between dots; none for no version.
std::vector<std::string_view> VersionParts(std::string_view version) {
  std::vector<std::string_view> parts;
  for (size_t start = 0; !version.empty();) {
    const size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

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
      ++i;
    } else if (byte == '%') {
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
  announcement.address = AnnouncedAddress(TextBetween(text, kAnnouncedAddressMarker, kFieldEnd)).value_or("");
  const std::string signature = TextBetween(text, kAnnouncedSignatureMarker, kFieldEnd);
  if (const auto bytes = DecodeBase64(signature); bytes && bytes->size() == kSignatureBytes) {
    announcement.signature = *bytes;
  }
  return announcement;
}

std::optional<Announcement> ReadAnnouncementPage(std::string_view pageBytes) {
  return ReadAnnouncement(PageText(pageBytes));
}

bool HoldsWholeAnnouncement(std::string_view pageBytes) {
  const std::string text = TextFromBytes(PageText(pageBytes));
  return HoldsField(text, kAnnouncedVersionMarker) && HoldsField(text, kAnnouncedAddressMarker) &&
         HoldsField(text, kAnnouncedSignatureMarker);
}

bool AnnouncementWatch::Whole(std::string_view pageSoFar) {
  static const std::array<MarkerForms, 3> forms = {MarkerForms(kAnnouncedVersionMarker),
                                                    MarkerForms(kAnnouncedAddressMarker),
                                                    MarkerForms(kAnnouncedSignatureMarker)};
  // The new bytes, and before them as many as a marker may have begun in.
  const size_t from = scanned_ - std::min(scanned_, kLongestMarkerForm);
  const std::string_view fresh = pageSoFar.substr(std::min(from, pageSoFar.size()));
  scanned_ = pageSoFar.size();
  bool seenAll = true;
  for (size_t i = 0; i < forms.size(); ++i) {
    seen_[i] = seen_[i] || forms[i].In(fresh);
    seenAll = seenAll && seen_[i];
  }
  if (!seenAll) return false;
  if (askedAt_ != 0 && pageSoFar.size() < askedAt_ + std::max<size_t>(16 * 1024, askedAt_ / 8)) return false;
  askedAt_ = pageSoFar.size();
  return HoldsWholeAnnouncement(pageSoFar);
}

std::strong_ordering CompareVersions(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> aParts = VersionParts(a), bParts = VersionParts(b);
  return std::lexicographical_compare_three_way(aParts.begin(), aParts.end(), bParts.begin(), bParts.end(),
                                                ComparePart);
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
  if (fileBytes.size() > largest) return DownloadResult::kTooLarge;
  // Nothing of a file is parsed before its signature says whose it is.
  if (!announcement.OffersBank() || !verify || !verify(fileBytes, announcement.signature)) {
    return DownloadResult::kBadSignature;
  }
  if (!BankFileProblem(fileBytes).empty()) return DownloadResult::kNotABank;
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
    case DownloadResult::kNotPutBack: return "无法替换题库文件，原题库也未能放回，保存在“库\\tk.txt.bak”";
    case DownloadResult::kRestored: return "新题库无法载入，已恢复原题库";
    case DownloadResult::kNotRestored: return "新题库无法载入，原题库未能恢复，保存在“库\\tk.txt.bak”";
  }
  return {};
}

int DownloadProgress(std::int64_t progress, std::int64_t maximum) {
  if (maximum <= 0 || progress <= 0) return 0;
  if (progress >= maximum) return 1000;
  // progress < maximum here, so progress * 1000 / maximum fits when computed
  // as a share of the maximum.
  return static_cast<int>(static_cast<long double>(progress) * 1000 / maximum);
}

}  // namespace yz
