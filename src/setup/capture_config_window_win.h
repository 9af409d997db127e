// 截图配置: the window where the user enters the two OCR keys, marks the
// capture rectangle through the region selector, tries a capture, chooses the
// engine that reads it (识别方式: 自动, 本地 or 云端) and saves "jtpz.txt". Its
// four edge boxes hold left, top, width and height in physical screen pixels;
// the user cannot type into them. It opens beside its owner, the main
// window, never over it (PlaceBeside). The secret key shows masked once
// saved, and as typed while 显示 is ticked. A save that fails says where and
// why, and its settings serve this process's runs all the same
// (SaveCaptureSettings).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "settings/capture_settings.h"
#include "settings/hot_key.h"
#include "ui/window_win.h"

namespace yz {

class RegionSelectorWindow;

// The OCR provider's page about its general text recognition, where the
// keys are applied for.
inline constexpr std::string_view kOcrProductPage = "https://cloud.baidu.com/product/ocr/general";

class CaptureConfigWindow {
 public:
  // The settings file and the screenshot live in runDirectory, which must
  // outlive the window (it is the process-wide state's).
  explicit CaptureConfigWindow(const std::string& runDirectory);
  ~CaptureConfigWindow();

  // Creates and shows the window, or brings it to the front when loaded.
  void Load() { window_.Load(); }
  ui::Window& window() { return window_; }
  ui::Control& operator[](std::string_view name) { return window_[name]; }
  RegionSelectorWindow& regionSelector() { return *selector_; }

  // Writes a marked rectangle into the four edge boxes; nothing is saved.
  void SetEdges(const Rect& rectangle);
  // The region selector's frame and the picture captured there: into the
  // edge boxes and the preview, and the window comes back to the front.
  void TakeMarkedFrame(const Rect& frame, std::string_view picture);
  // The region selector closed without a frame: the edges stay, the status
  // line says so, and the window comes back to the front.
  void KeepEdges();

  // Opens an address in the browser; tests replace it.
  std::function<void(std::string_view url)> openUrl;
  // After 保存配置 has written the file; nothing unless set.
  std::function<void()> onSaved;

 private:
  // The four edge boxes: left, top, and under 右边 and 底边 the width and the
  // height. They show the file's texts as they are; a marked rectangle
  // writes numbers.
  struct EdgeBoxes {
    ui::Control& left;
    ui::Control& top;
    ui::Control& width;
    ui::Control& height;

    void Show(const CaptureSettings& settings);
    void Show(const Rect& rectangle);
    // Their texts into the settings' edges.
    void Into(CaptureSettings& settings) const;
    // The rectangle they hold; nothing before one is marked (no left edge,
    // or no area).
    std::optional<Rect> Marked() const;
  };

  struct RecognitionButton {
    ui::Control& button;
    Recognition recognition;
  };

  void OnCreated();
  std::string SettingsPath() const;
  // Right or left of the owner, on its monitor (PlaceBeside); nowhere
  // else without one.
  void PlaceBesideOwner();
  // The status line under 识别方式; its tool tip, when given, says more.
  void ShowStatus(std::string_view text, COLORREF color = ui::kDefaultColor, std::string_view toolTip = {});
  // The secret key as typed, 显示 ticked; or masked, 显示 not ticked.
  void ShowSecretKey(bool shown);
  void Save();
  // Checks the choice's button alone.
  void ShowRecognition(Recognition recognition);
  Recognition ChosenRecognition() const;
  // The hot-key box shows the key, and gives back the one pressed in it;
  // Home when it was emptied.
  void ShowHotKey(const HotKey& key);
  HotKey ChosenHotKey() const;
  void TestCapture();

  const std::string& runDirectory_;
  CaptureSettings read_;  // as read: what the window does not show is saved back as it was
  ui::Window window_;
  ui::Control& apiKeyBox_ = window_["编辑框_APIKEY"];
  ui::Control& secretKeyBox_ = window_["编辑框_SECRETKEY"];
  ui::Control& showSecretKey_ = window_["选择框_显示"];
  ui::Control& pictureBox_ = window_["图片框1"];
  ui::Control& hotKeyBox_ = window_["热键框_截图搜索"];
  ui::Control& status_ = window_["透明标签_保存结果"];  // 已保存, 保存失败…, 未改动范围…
  EdgeBoxes edges_{window_["编辑框_左边"], window_["编辑框_顶边"], window_["编辑框_右边"], window_["编辑框_底边"]};
  const RecognitionButton recognitionButtons_[3] = {{window_["单选框_自动"], Recognition::kAuto},
                                                    {window_["单选框_本地"], Recognition::kLocal},
                                                    {window_["单选框_云端"], Recognition::kCloud}};
  std::unique_ptr<RegionSelectorWindow> selector_;
};

}  // namespace yz
