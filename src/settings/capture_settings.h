// The capture settings file "jtpz.txt" in the run directory: the two keys of
// the OCR service, the screen rectangle to capture, the engine, whether
// 自动识别 is on and the hot key, records of marker, value, "*" and CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"
#include "settings/hot_key.h"

namespace yz {

inline constexpr std::string_view kCaptureSettingsFile = "jtpz.txt";

// The shortest side of a picture the OCR service reads, in pixels: a smaller
// capture rectangle is of no use.
inline constexpr std::int32_t kMinCaptureSide = 15;

// Which engine reads the captured question: the local one, the cloud
// service, or the local one first and the service when the local text finds
// nothing in the bank (and the keys are set).
enum class Recognition { kAuto, kLocal, kCloud };

// The file's records: the keys and the rectangle's four edges, each empty
// when the file or its record is missing, and the five stored only when set
// (apiBase, announcementUrl, recognition, autoRead, hotKey). The edges stay texts so that the
// configuration window shows back what the file holds; width and height are
// stored under the markers "右边" and "底边".
struct CaptureSettings {
  std::string apiKey = {};
  std::string secretKey = {};
  std::string left = {};
  std::string top = {};
  std::string width = {};
  std::string height = {};
  // Where the OCR service is reached, when not at its public host: a local
  // stand-in for tests, or a mirror. Stored only when set; the configuration
  // window keeps it as it found it.
  std::string apiBase = {};
  // The page that announces new banks, when not the project's own: likewise.
  std::string announcementUrl = {};
  // The record "识别：自动*", "识别：本地*" or "识别：云端*"; nothing when the
  // file has none, which means 自动, as does a value it does not know. Written
  // only when set, so a file that never chose keeps its bytes.
  std::optional<Recognition> recognition = {};
  // The record "自动识别：开*" or "自动识别：关*": whether the rectangle is
  // read by itself whenever a new question settles in it. Nothing when the
  // file has none, which means off, as does a value it does not know;
  // written only when set.
  std::optional<bool> autoRead = {};
  // The record "热键：KEY*", the key that starts a reading (hot_key.h);
  // empty when the file has none, which means Home. Kept as the file spells
  // it; HotKeyOf reads it.
  std::string hotKey = {};

  bool operator==(const CaptureSettings&) const = default;
};

// The fields of the file's bytes. Each value lies between the first
// occurrence of its marker and the next "*"; the text ends at the first zero
// byte, and neither the order of the records nor their line breaks matter.
CaptureSettings ParseCaptureSettings(std::string_view fileBytes);
// The file's bytes for the settings, keys trimmed of leading and trailing
// spaces; six records, then one each for apiBase, announcementUrl,
// recognition, autoRead and hotKey when set.
std::string FormatCaptureSettings(const CaptureSettings& settings);

// The OCR service the keys go to, when the file names one: the record's
// address only when it is https://, so that a shared file cannot have the
// keys sent in the clear. Nothing when the record is absent or refused: the
// service's own host is used.
std::optional<std::string> OcrServiceAddress(const CaptureSettings& settings);
// The announcement page the file names, when it is an http:// or https://
// address; nothing otherwise (the project's own page is read).
std::optional<std::string> AnnouncementAddress(const CaptureSettings& settings);
// What 截图配置 says of the two address records, a line for each one present:
// the address in use, or that the record is not used and why. Empty when the
// file names neither, and the tool talks only to its own addresses.
std::string AddressRecordsNotice(const CaptureSettings& settings);

// The engine the settings choose: 自动 unless the file says otherwise.
inline Recognition RecognitionOf(const CaptureSettings& settings) {
  return settings.recognition.value_or(Recognition::kAuto);
}

// Whether 自动识别 is on: only when the file says so.
inline bool AutoReadOf(const CaptureSettings& settings) { return settings.autoRead.value_or(false); }

// The key that starts a reading: the record's, or Home when the file has
// none or names a key it does not know.
HotKey HotKeyOf(const CaptureSettings& settings);

// Whether the settings hold both keys of the cloud service.
inline bool HasCloudKeys(const CaptureSettings& settings) {
  return !settings.apiKey.empty() && !settings.secretKey.empty();
}

// Whether a capture rectangle was ever chosen: all four edges hold a text.
inline bool HasCaptureRectangle(const CaptureSettings& settings) {
  return !settings.left.empty() && !settings.top.empty() && !settings.width.empty() && !settings.height.empty();
}

// The keys 云端 still lacks: "API Key 和 Secret Key", "API Key" or
// "Secret Key"; empty when both are set.
std::string MissingCloudKeys(const CaptureSettings& settings);
// What an OCR run lacks, as Home says it: the rectangle (请先配置截图范围),
// for 云端 the keys it lacks and what to do, or both, a line each. Empty when
// a run can go: 本地 and 自动 need no keys.
std::string MissingForOcrRun(const CaptureSettings& settings);

// Reads the file at path; a missing or unreadable file gives six empty fields.
CaptureSettings ReadCaptureSettings(std::string_view path);
// Replaces the file at path; a failed write leaves the old file as it was.
// False on failure.
bool WriteCaptureSettings(std::string_view path, const CaptureSettings& settings);

// 保存配置: writes the file at path, and says why it failed. When it fails,
// the settings stay in effect for this process all the same, as the file
// would have given them back (keys trimmed), until a save to the path
// succeeds: the player goes on with what the window shows, and the file
// keeps what it held.
WriteOutcome SaveCaptureSettings(std::string_view path, const CaptureSettings& settings);
// The settings a failed save left in effect for path in this process;
// nothing once a save to it has succeeded, or before any failed.
std::optional<CaptureSettings> UnsavedCaptureSettings(std::string_view path);
// The settings the OCR runs use: the unsaved ones for path, else the file's.
CaptureSettings CaptureSettingsInEffect(std::string_view path);

// An edge text as a number: full-width forms folded to half width, leading
// white space skipped, an optional sign, then decimal digits up to the first
// other byte. 0 without a leading number; saturated to the 32-bit range.
std::int32_t EdgeNumber(std::string_view text);

// The text of a number as the edge boxes show it.
std::string EdgeText(std::int32_t value);

}  // namespace yz
