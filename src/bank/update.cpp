#include "bank/update.h"

#include <algorithm>
#include <cctype>

#include "bank/bank_file.h"
#include "toolkit/text.h"

namespace yz {

std::optional<std::string> DownloadableAddress(std::string_view address) {
  address = TrimAsciiSpaces(address);
  const auto hasScheme = [&](std::string_view scheme) {
    return address.size() > scheme.size() && UpperCase(address.substr(0, scheme.size())) == UpperCase(scheme);
  };
  const size_t schemeLength = hasScheme("http://") ? 7 : hasScheme("https://") ? 8 : 0;
  if (schemeLength == 0) return std::nullopt;
  const char host = address[schemeLength];
  if (host == '/' || host == ':' || host == '?' || host == '#') return std::nullopt;
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  }
  return std::string(address);
}

std::optional<Announcement> ReadAnnouncement(std::string_view pageText) {
  const std::string text = TextFromBytes(pageText);
  const std::string version = TextBetween(text, kAnnouncedVersionMarker, kFieldEnd);
  const std::optional<std::string> address =
      DownloadableAddress(TextBetween(text, kAnnouncedAddressMarker, kFieldEnd));
  if (version.empty() || !address) return std::nullopt;
  return Announcement{.version = version, .address = *address};
}

std::string AnnouncementText(std::string_view version, std::string_view address) {
  return std::string(kAnnouncedVersionMarker)
      .append(version)
      .append(kFieldEnd)
      .append("\r\n")
      .append(kAnnouncedAddressMarker)
      .append(address)
      .append(kFieldEnd)
      .append("\r\n");
}

std::string BankFileProblem(std::string_view fileBytes) {
  if (fileBytes.empty()) return "the file is empty";
  const std::string text = TextFromBytes(fileBytes);
  const long marker = Find(text, kPayloadMarker);
  if (marker < 0) return "no \"tk\xA3\xBA\" field";
  const long begin = marker + static_cast<long>(kPayloadMarker.size());
  const long end = Find(text, kFieldEnd, begin);
  if (end < 0) return "the \"tk\xA3\xBA\" field has no closing \"#\" (cut off?)";
  const std::string_view payload = std::string_view(text).substr(static_cast<size_t>(begin - 1),
                                                                  static_cast<size_t>(end - begin));
  if (payload.empty()) return "the \"tk\xA3\xBA\" field is empty";
  size_t itemNumber = 0;
  std::string bad;
  ForEachPiece(payload, ",", [&](std::string_view item) {
    ++itemNumber;
    if (!bad.empty()) return;
    const size_t first = item.find_first_not_of(" \t\r\n");
    item = first == std::string_view::npos ? std::string_view() : item.substr(first);
    item = item.substr(0, item.find_last_not_of(" \t\r\n") + 1);
    const bool hex = !item.empty() && item.size() <= 2 &&
                     std::all_of(item.begin(), item.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex) bad = "item " + std::to_string(itemNumber) + " of the payload is not a hexadecimal byte";
  });
  if (!bad.empty()) return bad;
  const std::string plain = DecodeBankFile(fileBytes);
  bool anyEntry = false;
  ForEachPiece(plain, kEntrySeparator, [&](std::string_view entry) { anyEntry = anyEntry || !entry.empty(); });
  if (!anyEntry) return "the payload holds no entry";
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
