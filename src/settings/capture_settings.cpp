/*
 * Reads and writes the capture settings file as marker and value records, and keeps in memory the
 * settings whose save failed. Parsing converts the bytes to text once and takes each value between
 * the first occurrence of its marker and the next kValueEnd. The recognition record is found
 * separately, because its marker is also the tail of the auto-read marker. Formatting writes
 * records in a fixed order, with the optional ones only when set, so an unset field stays unset
 * when the bytes are parsed back. SaveCaptureSettings records a failed save in a mutex-guarded map
 * keyed by path, and CaptureSettingsInEffect looks there before it reads the file. EdgeNumber and
 * EdgeText convert the edge texts to and from 32-bit numbers.
 */
#include "settings/capture_settings.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include "base/files.h"
#include "base/text.h"
#include "base/text_markers.h"
#include "web/url.h"

namespace yz {
namespace {

// The markers in GBK, spelled as bytes for the clang-built fuzzers.
constexpr std::string_view kLeftMarker = "\xD7\xF3\xB1\xDF";       // 左边
constexpr std::string_view kTopMarker = "\xB6\xA5\xB1\xDF";        // 顶边
constexpr std::string_view kWidthMarker = "\xD3\xD2\xB1\xDF";      // 右边
constexpr std::string_view kHeightMarker = "\xB5\xD7\xB1\xDF";     // 底边
constexpr std::string_view kApiKeyMarker = "APK\xA3\xBA";           // APK：
constexpr std::string_view kSecretKeyMarker = "SK\xA3\xBA";         // SK：
constexpr std::string_view kApiBaseMarker = "\xBD\xD3\xBF\xDA\xA3\xBA";  // 接口：
constexpr std::string_view kAnnouncementMarker = "\xB9\xAB\xB8\xE6\xA3\xBA";  // 公告：
constexpr std::string_view kRecognitionMarker = "\xCA\xB6\xB1\xF0\xA3\xBA";  // 识别：
constexpr std::string_view kAutoValue = "\xD7\xD4\xB6\xAF";   // 自动
constexpr std::string_view kLocalValue = "\xB1\xBE\xB5\xD8";  // 本地
constexpr std::string_view kCloudValue = "\xD4\xC6\xB6\xCB";  // 云端
// These bytes are kAutoValue followed by kRecognitionMarker, so a search for kRecognitionMarker
// also matches inside this record; RecognitionRecordAt has to tell the two apart.
constexpr std::string_view kAutoReadMarker = "\xD7\xD4\xB6\xAF\xCA\xB6\xB1\xF0\xA3\xBA";  // 自动识别：
constexpr std::string_view kOnValue = "\xBF\xAA";   // 开
constexpr std::string_view kOffValue = "\xB9\xD8";  // 关
constexpr std::string_view kHotKeyMarker = "\xC8\xC8\xBC\xFC\xA3\xBA";  // 热键：
constexpr std::string_view kValueEnd = "*";
// Begins with kValueEnd, so the parser's search for "*" ends each written value at its record end.
constexpr std::string_view kRecordEnd = "*\r\n";

// The record's value as a choice; nothing when the file has no record, 自动
// for a value it does not know (a later version's, or a typo).
// The engine's marker 识别： ends 自动识别：'s too: the engine's record is
// where the marker first stands on its own.
size_t RecognitionRecordAt(std::string_view text) {
  // Each match is tried in turn, and at + 1 resumes the search past the previous one. In
  // "自动识别：开*识别：本地*", the first match is preceded by kAutoValue and skipped; the second is
  // returned.
  for (size_t at = FindOnCharacter(text, kRecognitionMarker); at != std::string_view::npos;
       at = FindOnCharacter(text, kRecognitionMarker, at + 1)) {
    if (!text.substr(0, at).ends_with(kAutoValue)) return at;
  }
  return std::string_view::npos;
}

std::optional<Recognition> ReadRecognition(std::string_view text) {
  const size_t at = RecognitionRecordAt(text);
  if (at == std::string_view::npos) return std::nullopt;
  // The search starts at the record found, not at the text's start, so the value ends at the first
  // kValueEnd after this marker. An empty or unknown value falls through to kAuto.
  const std::string value = TextBetween(text.substr(at), kRecognitionMarker, kValueEnd);
  if (value == kLocalValue) return Recognition::kLocal;
  if (value == kCloudValue) return Recognition::kCloud;
  return Recognition::kAuto;
}

// The record's value as on or off; nothing when the file has no record, off
// for a value it does not know.
std::optional<bool> ReadAutoRead(std::string_view text) {
  // The value is read at the first occurrence of the marker; anything other than kOnValue,
  // including an empty value, gives false.
  if (FindOnCharacter(text, kAutoReadMarker) == std::string_view::npos) return std::nullopt;
  return TextBetween(text, kAutoReadMarker, kValueEnd) == kOnValue;
}

// kAuto breaks out of the switch, so kAuto and any value outside the enum both give kAutoValue.
std::string_view RecognitionValue(Recognition recognition) {
  switch (recognition) {
    case Recognition::kLocal: return kLocalValue;
    case Recognition::kCloud: return kCloudValue;
    case Recognition::kAuto: break;
  }
  return kAutoValue;
}

}  // namespace

CaptureSettings ParseCaptureSettings(std::string_view fileBytes) {
  const std::string text = TextFromBytes(fileBytes);
  // Each lookup searches the whole text from its start, so a repeated marker yields its first
  // record. Recognition and autoRead are read separately because their markers overlap.
  const auto value = [&](std::string_view marker) { return TextBetween(text, marker, kValueEnd); };
  return {.apiKey = value(kApiKeyMarker),
          .secretKey = value(kSecretKeyMarker),
          .left = value(kLeftMarker),
          .top = value(kTopMarker),
          .width = value(kWidthMarker),
          .height = value(kHeightMarker),
          .apiBase = value(kApiBaseMarker),
          .announcementUrl = value(kAnnouncementMarker),
          .recognition = ReadRecognition(text),
          .autoRead = ReadAutoRead(text),
          .hotKey = value(kHotKeyMarker)};
}

// Optional records are skipped when empty or unset, so parsing the result gives empty or nullopt
// for them again, as the file had none.
std::string FormatCaptureSettings(const CaptureSettings& settings) {
  std::string file;
  const auto record = [&](std::string_view marker, std::string_view value) {
    file.append(marker).append(value).append(kRecordEnd);
  };
  record(kLeftMarker, settings.left);
  record(kTopMarker, settings.top);
  record(kWidthMarker, settings.width);
  record(kHeightMarker, settings.height);
  // Spaces only, as the system's PathRemoveBlanksA: a tab or an inner space
  // belongs to the key.
  record(kApiKeyMarker, Trim(settings.apiKey));
  // Only the keys are trimmed; the edges, addresses and hot key are written as they are.
  record(kSecretKeyMarker, Trim(settings.secretKey));
  if (!settings.apiBase.empty()) record(kApiBaseMarker, settings.apiBase);
  if (!settings.announcementUrl.empty()) record(kAnnouncementMarker, settings.announcementUrl);
  if (settings.recognition) record(kRecognitionMarker, RecognitionValue(*settings.recognition));
  if (settings.autoRead) record(kAutoReadMarker, *settings.autoRead ? kOnValue : kOffValue);
  if (!settings.hotKey.empty()) record(kHotKeyMarker, settings.hotKey);
  return file;
}

HotKey HotKeyOf(const CaptureSettings& settings) {
  // The record is trimmed before parsing; a record ParseHotKey rejects, or an empty one, gives
  // kHomeHotKey.
  return ParseHotKey(Trim(settings.hotKey)).value_or(kHomeHotKey);
}

std::optional<std::string> OcrServiceAddress(const CaptureSettings& settings) {
  return SecureAddress(settings.apiBase);
}

std::optional<std::string> AnnouncementAddress(const CaptureSettings& settings) {
  return DownloadableAddress(settings.announcementUrl);
}

// Lines are joined by CR LF, placed only between lines. A record that is empty after trimming adds
// no line; a refused one is shown trimmed.
std::string AddressRecordsNotice(const CaptureSettings& settings) {
  std::string notice;
  const auto line = [&](std::string_view text, std::string_view address) {
    if (!notice.empty()) notice.append("\r\n");
    notice.append(text).append(address);
  };
  if (!Trim(settings.apiBase).empty()) {
    if (const auto address = OcrServiceAddress(settings)) {
      line("识别接口：", *address);
    } else {
      line("识别接口不是 https:// 地址，未使用：", Trim(settings.apiBase));
    }
  }
  if (!Trim(settings.announcementUrl).empty()) {
    if (const auto address = AnnouncementAddress(settings)) {
      line("公告页：", *address);
    } else {
      line("公告页不是 http:// 或 https:// 地址，未使用：", Trim(settings.announcementUrl));
    }
  }
  return notice;
}

std::string MissingCloudKeys(const CaptureSettings& settings) {
  const bool apiKey = !settings.apiKey.empty(), secretKey = !settings.secretKey.empty();
  if (apiKey && secretKey) return {};
  // Both empty gives both names; exactly one empty names that one, e.g. an apiKey alone gives
  // "Secret Key".
  if (!apiKey && !secretKey) return "API Key 和 Secret Key";
  return apiKey ? "Secret Key" : "API Key";
}

std::string MissingForOcrRun(const CaptureSettings& settings) {
  std::string missing;
  if (!HasCaptureRectangle(settings)) missing = "请先配置截图范围";
  // Only kCloud needs the keys; kAuto and kLocal pass here without them. The CR LF is added only
  // when the rectangle line is already there.
  if (RecognitionOf(settings) == Recognition::kCloud && !HasCloudKeys(settings)) {
    if (!missing.empty()) missing.append("\r\n");
    // Both missing, the text says what the engine needs; one missing, which.
    const bool neither = settings.apiKey.empty() && settings.secretKey.empty();
    missing.append(neither ? "云端识别需要 " : "云端识别还缺 ")
        .append(MissingCloudKeys(settings))
        .append("，请在截图配置中填写，或把识别改为本地");
  }
  return missing;
}

CaptureSettings ReadCaptureSettings(std::string_view path) { return ParseCaptureSettings(ReadWholeFile(path)); }

bool WriteCaptureSettings(std::string_view path, const CaptureSettings& settings) {
  return WriteWholeFile(path, FormatCaptureSettings(settings));
}

namespace {

// The settings failed saves left in effect, by the path they were meant
// for: the configuration window sets them on the UI thread, runs read them
// on workers.
struct UnsavedSettings {
  std::mutex mutex;
  std::map<std::string, CaptureSettings, std::less<>> byPath;
};

UnsavedSettings& Unsaved() {
  // A function-local static, built on first use; C++ makes that first initialization safe across
  // threads.
  static UnsavedSettings unsaved;
  return unsaved;
}

}  // namespace

// The lock is taken only after the write, so the file write never holds the mutex. The stored
// settings are the formatted bytes parsed back, so they carry trimmed keys, as a read of the
// written file would.
WriteOutcome SaveCaptureSettings(std::string_view path, const CaptureSettings& settings) {
  const std::string file = FormatCaptureSettings(settings);
  const WriteOutcome outcome = WriteWholeFileSayingWhy(path, file);
  UnsavedSettings& unsaved = Unsaved();
  const std::lock_guard lock(unsaved.mutex);
  if (outcome.written()) {
    unsaved.byPath.erase(std::string(path));
  } else {
    // A second failed save to the same path replaces the first one's settings.
    unsaved.byPath.insert_or_assign(std::string(path), ParseCaptureSettings(file));
  }
  return outcome;
}

std::optional<CaptureSettings> UnsavedCaptureSettings(std::string_view path) {
  UnsavedSettings& unsaved = Unsaved();
  const std::lock_guard lock(unsaved.mutex);
  const auto found = unsaved.byPath.find(path);
  if (found == unsaved.byPath.end()) return std::nullopt;
  // Copied out while the lock is held, so the caller's copy is unaffected by later saves.
  return found->second;
}

CaptureSettings CaptureSettingsInEffect(std::string_view path) {
  if (std::optional<CaptureSettings> unsaved = UnsavedCaptureSettings(path)) return *std::move(unsaved);
  // With no unsaved entry, the file is read again on every call.
  return ReadCaptureSettings(path);
}

std::int32_t EdgeNumber(std::string_view text) {
  const std::string half = HalfWidth(text);
  size_t i = 0;
  while (i < half.size() && (half[i] == ' ' || (half[i] >= '\t' && half[i] <= '\r'))) ++i;
  bool negative = false;
  // A sign with no digits after it leaves magnitude 0, so "-" and "+x" give 0.
  if (i < half.size() && (half[i] == '+' || half[i] == '-')) negative = half[i++] == '-';
  // Accumulated as a magnitude that stops growing just past the 32-bit range.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; i < half.size() && half[i] >= '0' && half[i] <= '9'; ++i) {
    magnitude = std::min(magnitude * 10 + (half[i] - '0'), kBeyond);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// std::to_string writes an optional '-' and decimal digits, the form EdgeNumber reads.
std::string EdgeText(std::int32_t value) { return std::to_string(value); }

}  // namespace yz
