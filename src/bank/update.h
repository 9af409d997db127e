// The check for a newer bank: the announcement page names a version and an
// address; a downloaded file replaces the bank only when the tool can read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The page's markers (ASCII equals signs, unlike the bank file's "版本："),
// each value ended by "#".
inline constexpr std::string_view kAnnouncedVersionMarker = "\xB0\xE6\xB1\xBE=";  // 版本=
inline constexpr std::string_view kAnnouncedAddressMarker = "\xB5\xD8\xD6\xB7=";  // 地址=

struct Announcement {
  std::string version;
  std::string address;
};

// The version and the address of the page's text (already URL-decoded). Nothing
// when either is missing or empty, or the address is not one the tool downloads.
std::optional<Announcement> ReadAnnouncement(std::string_view pageText);

// The announcement text for a bank and an address: "版本=" V "#" and "地址=" URL "#".
std::string AnnouncementText(std::string_view version, std::string_view address);

// The progress bar's position for progress of maximum: 0 to 1000, 0 when
// the maximum is unknown.
int DownloadProgress(std::int64_t progress, std::int64_t maximum);

}  // namespace yz
