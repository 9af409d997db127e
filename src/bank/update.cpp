#include "bank/update.h"

#include "bank/bank_file.h"
#include "toolkit/text.h"
#include "toolkit/text_markers.h"
#include "web/url.h"

namespace yz {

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

int DownloadProgress(std::int64_t progress, std::int64_t maximum) {
  if (maximum <= 0 || progress <= 0) return 0;
  if (progress >= maximum) return 1000;
  // progress < maximum here, so progress * 1000 / maximum fits when computed
  // as a share of the maximum.
  return static_cast<int>(static_cast<long double>(progress) * 1000 / maximum);
}

}  // namespace yz
