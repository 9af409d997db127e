#include "setup/capture_config_window_win.h"

#include <commctrl.h>

#include "base/files.h"
#include "capture/screen_capture_win.h"
#include "capture/screenshot_file.h"
#include "settings/capture_settings.h"
#include "setup/region_geometry.h"
#include "setup/region_selector_window_win.h"
#include "ui/shell_win.h"

namespace yz {
namespace {

using ui::Kind;
using ui::kBlack;
using ui::kBlue;
using ui::kGrey;
using ui::kLightGrey;
using ui::kRed;
constexpr ui::Font kLightFont = {.face = "微软雅黑 Light", .height = 12, .weight = 290};

// What the status line says: 保存配置's outcome, and the overlay closed
// without a frame.
constexpr std::string_view kSaved = "已保存";
constexpr std::string_view kSavedBut = "已保存，但";
constexpr std::string_view kUnsavedInEffect = "保存失败，本次运行仍按这些设置识别";
constexpr std::string_view kRegionUnchanged = "未改动范围：要取用红框，请在框内双击";
// The stored names 右边 and 底边 are older than what they hold.
constexpr std::string_view kWidthTip = "右边：截图范围的宽度（像素）";
constexpr std::string_view kHeightTip = "底边：截图范围的高度（像素）";

// The four edges stand in a column beside the picture, each label above its
// box, and nothing of a label under the box above it.
constexpr int kEdgeTop = 34;
constexpr int kEdgeLabelHeight = 17;
constexpr int kEdgeBoxHeight = 22;
constexpr int kEdgeRow = 40;  // label, box and a pixel between rows

// The window's height; it grows by the notice's when "jtpz.txt" names
// another service or page.
constexpr int kHeight = 475;
constexpr int kNoticeHeight = 48;

ui::ControlLayout EdgeLabel(std::string_view name, int row, std::string_view text) {
  return {.name = name, .kind = Kind::TransparentLabel, .left = 180, .top = kEdgeTop + row * kEdgeRow, .width = 40,
          .height = kEdgeLabelHeight, .text = text, .textColor = kBlack};
}

// The player cannot type here (the region selector fills the boxes), so they
// take the window's ground as read-only boxes do, unlike the key boxes.
ui::ControlLayout EdgeBox(std::string_view name, int row) {
  return {.name = name, .kind = Kind::EditBox, .left = 180, .top = kEdgeTop + row * kEdgeRow + kEdgeLabelHeight,
          .width = 62, .height = kEdgeBoxHeight, .textColor = kBlack, .enabled = false};
}

ui::ControlLayout KeyBox(std::string_view name, int top) {
  return {.name = name, .kind = Kind::EditBox, .left = 78, .top = top, .width = 172, .height = 24,
          .textColor = kLightGrey, .backColor = kGrey, .multiLine = true, .tabStop = true};
}

// The secret key's box leaves room for 显示 beside it, and masks the key.
ui::ControlLayout SecretKeyBox(std::string_view name, int top) {
  ui::ControlLayout box = KeyBox(name, top);
  box.width = 124;
  box.multiLine = false;
  box.password = true;
  return box;
}

// The engine choice stands in a row under the keys, a radio button each,
// and the hot key under it.
constexpr int kRecognitionTop = 352;
constexpr int kHotKeyTop = kRecognitionTop + 28;
// Under them the status line, two lines high.
constexpr int kStatusTop = kHotKeyTop + 28;
constexpr int kStatusHeight = 34;

ui::ControlLayout RecognitionButton(std::string_view name, int column, std::string_view text) {
  return {.name = name, .kind = Kind::RadioButton, .left = 78 + column * 58, .top = kRecognitionTop, .width = 54,
          .height = 24, .text = text, .textColor = kBlack, .tabStop = column == 0};
}

// What each choice does, for its tool tip.
constexpr std::string_view kAutoTip = "先用本地识别；题库中找不到时，若填了API信息，再用云端识别";
constexpr std::string_view kLocalTip = "只用本地识别：不需API信息，截图不发往任何地方";
constexpr std::string_view kCloudTip = "只用云端识别（百度OCR），需要API信息";
constexpr std::string_view kHotKeyTip = "在框里按下想用的按键或组合键（如 F8、Ctrl+Q），保存配置后生效；清空为 Home";

// The hot-key control's modifier flags (HOTKEYF_) and RegisterHotKey's (MOD_)
// name the same keys with other bits.
constexpr struct {
  BYTE control;
  unsigned hotKey;
} kModifierFlags[] = {{HOTKEYF_CONTROL, kHotKeyCtrl}, {HOTKEYF_ALT, kHotKeyAlt}, {HOTKEYF_SHIFT, kHotKeyShift}};

ui::WindowLayout CaptureConfigLayout() {
  return {
      .name = "CaptureConfigWindow",
      .title = "截图配置",
      .width = 258,
      .height = kHeight,
      .controls = {
          {.name = "透明标签_提示1", .kind = Kind::TransparentLabel, .left = 3, .top = 2, .width = 248, .height = 40,
           .text = "步骤：打开模拟器 选取截图范围 测试截图 选择识别方式 保存配置 关闭本窗口",
           .textColor = kRed},
          {.name = "透明标签_提示3", .kind = Kind::TransparentLabel, .left = 4, .top = 41, .width = 160, .height = 40,
           .text = "截图示例：（选取范围后双击红框内部）", .font = {.height = 10}, .textColor = kRed},
          {.name = "图片框1", .kind = Kind::PictureBox, .left = 10, .top = 82, .width = 160, .height = 190},
          EdgeLabel("透明标签_左边", 0, "左边"),
          EdgeBox("编辑框_左边", 0),
          EdgeLabel("透明标签_顶边", 1, "顶边"),
          EdgeBox("编辑框_顶边", 1),
          EdgeLabel("透明标签_右边", 2, "右边"),
          EdgeBox("编辑框_右边", 2),
          EdgeLabel("透明标签_底边", 3, "底边"),
          EdgeBox("编辑框_底边", 3),
          {.name = "按钮_选取范围", .kind = Kind::Button, .left = 180, .top = 195, .width = 64, .height = 24,
           .text = "选取范围", .tabStop = true},
          {.name = "按钮_测试截图", .kind = Kind::Button, .left = 180, .top = 221, .width = 64, .height = 24,
           .text = "测试截图", .tabStop = true},
          {.name = "按钮_保存配置", .kind = Kind::Button, .left = 180, .top = 247, .width = 64, .height = 24,
           .text = "保存配置", .tabStop = true},
          {.name = "透明标签_提示2", .kind = Kind::TransparentLabel, .left = 7, .top = 271, .width = 112, .height = 19,
           .text = "百度OCR API信息", .textColor = kGrey},
          {.name = "透明标签_申请", .kind = Kind::TransparentLabel, .left = 203, .top = 272, .width = 56, .height = 19,
           .text = "点我申请", .font = {.height = 10, .underline = true}, .textColor = kBlue, .clickable = true},
          {.name = "透明标签_KEY", .kind = Kind::TransparentLabel, .left = 8, .top = 292, .width = 48, .height = 24,
           .text = "API_KEY", .font = kLightFont, .textColor = kGrey},
          KeyBox("编辑框_APIKEY", 292),
          {.name = "透明标签_secret", .kind = Kind::TransparentLabel, .left = 6, .top = 322, .width = 71, .height = 24,
           .text = "SECRET_KEY", .font = kLightFont, .textColor = kGrey},
          SecretKeyBox("编辑框_SECRETKEY", 322),
          {.name = "选择框_显示", .kind = Kind::CheckBox, .left = 206, .top = 322, .width = 48, .height = 24,
           .text = "显示", .textColor = kBlack, .tabStop = true},
          {.name = "透明标签_识别方式", .kind = Kind::TransparentLabel, .left = 8, .top = kRecognitionTop + 4,
           .width = 66, .height = 19, .text = "识别方式", .textColor = kBlack},
          RecognitionButton("单选框_自动", 0, "自动"),
          RecognitionButton("单选框_本地", 1, "本地"),
          RecognitionButton("单选框_云端", 2, "云端"),
          {.name = "透明标签_热键", .kind = Kind::TransparentLabel, .left = 8, .top = kHotKeyTop + 4, .width = 66,
           .height = 19, .text = "截图热键", .textColor = kBlack},
          {.name = "热键框_截图搜索", .kind = Kind::HotKeyBox, .left = 78, .top = kHotKeyTop, .width = 172,
           .height = 24, .tabStop = true},
          // 已保存, why not, what the saved settings still lack, or that the
          // overlay closed leaving the rectangle as it was.
          {.name = "透明标签_保存结果", .kind = Kind::TransparentLabel, .left = 6, .top = kStatusTop, .width = 246,
           .height = kStatusHeight},
          // Another OCR service or announcement page named by the file: a
          // shared file cannot send the keys elsewhere unseen.
          {.name = "透明标签_地址", .kind = Kind::TransparentLabel, .left = 6, .top = kStatusTop + kStatusHeight,
           .width = 246, .height = kNoticeHeight, .font = {.height = 10}, .textColor = kRed},
      }};
}

}  // namespace

void CaptureConfigWindow::EdgeBoxes::Show(const CaptureSettings& settings) {
  left.SetText(settings.left);
  top.SetText(settings.top);
  width.SetText(settings.width);
  height.SetText(settings.height);
}

void CaptureConfigWindow::EdgeBoxes::Show(const Rect& rectangle) {
  left.SetText(EdgeText(rectangle.left));
  top.SetText(EdgeText(rectangle.top));
  width.SetText(EdgeText(rectangle.width));
  height.SetText(EdgeText(rectangle.height));
}

void CaptureConfigWindow::EdgeBoxes::Into(CaptureSettings& settings) const {
  settings.left = left.Text();
  settings.top = top.Text();
  settings.width = width.Text();
  settings.height = height.Text();
}

std::optional<Rect> CaptureConfigWindow::EdgeBoxes::Marked() const {
  const std::string leftText = left.Text();
  const Rect marked{.left = EdgeNumber(leftText),
                    .top = EdgeNumber(top.Text()),
                    .width = EdgeNumber(width.Text()),
                    .height = EdgeNumber(height.Text())};
  if (leftText.empty() || marked.width <= 0 || marked.height <= 0) return std::nullopt;
  return marked;
}

CaptureConfigWindow::CaptureConfigWindow(const std::string& runDirectory)
    : runDirectory_(runDirectory), window_(CaptureConfigLayout()) {
  selector_ = std::make_unique<RegionSelectorWindow>(*this, runDirectory_);
  openUrl = [](std::string_view url) { OpenUrl(url); };
  window_.onCreated = [this] { OnCreated(); };
  window_.onDestroying = [this] {
    // The overlay goes with this window, but only when it exists.
    if (selector_->window().Loaded()) selector_->window().Destroy();
  };
  window_["按钮_保存配置"].onClicked = [this] { Save(); };
  // Once the keys change, what was saved is no longer what shows.
  apiKeyBox_.onTextChanged = [this] { ShowStatus({}); };
  secretKeyBox_.onTextChanged = [this] { ShowStatus({}); };
  hotKeyBox_.onTextChanged = [this] { ShowStatus({}); };
  showSecretKey_.onClicked = [this] { secretKeyBox_.SetMasked(!showSecretKey_.Checked()); };
  window_["按钮_测试截图"].onClicked = [this] { TestCapture(); };
  window_["按钮_选取范围"].onClicked = [this] { selector_->Open(); };
  window_["透明标签_申请"].onLeftButtonDown = [this] { openUrl(kOcrProductPage); };
  for (const auto& [button, recognition] : recognitionButtons_) {
    button.onClicked = [this, recognition] {
      ShowRecognition(recognition);
      ShowStatus({});
    };
  }
}

CaptureConfigWindow::~CaptureConfigWindow() = default;

void CaptureConfigWindow::OnCreated() {
  // What the runs use: after a save that failed, what it meant to save.
  // 自动识别 reads the screen: this window is kept out of its captures.
  window_.ExcludeFromCaptures();
  const std::optional<CaptureSettings> unsaved = UnsavedCaptureSettings(SettingsPath());
  read_ = unsaved ? *unsaved : ReadCaptureSettings(SettingsPath());
  apiKeyBox_.SetText(read_.apiKey);
  secretKeyBox_.SetText(read_.secretKey);
  // A saved key is not left in sight; one still to be typed shows as typed.
  ShowSecretKey(read_.secretKey.empty());
  edges_.Show(read_);
  const std::string addresses = AddressRecordsNotice(read_);
  window_["透明标签_地址"].SetText(addresses);
  window_["透明标签_地址"].SetToolTip(addresses);
  window_.SetHeight(addresses.empty() ? kHeight : kHeight + kNoticeHeight);
  ShowRecognition(RecognitionOf(read_));
  ShowHotKey(HotKeyOf(read_));
  for (ui::Control* control : {&window_["透明标签_热键"], &hotKeyBox_}) control->SetToolTip(kHotKeyTip);
  recognitionButtons_[0].button.SetToolTip(kAutoTip);
  recognitionButtons_[1].button.SetToolTip(kLocalTip);
  recognitionButtons_[2].button.SetToolTip(kCloudTip);
  for (ui::Control* control : {&window_["透明标签_右边"], &edges_.width}) control->SetToolTip(kWidthTip);
  for (ui::Control* control : {&window_["透明标签_底边"], &edges_.height}) control->SetToolTip(kHeightTip);
  // After the boxes, whose filling clears it.
  if (unsaved) ShowStatus(kUnsavedInEffect, kRed);
  PlaceBesideOwner();
}

std::string CaptureConfigWindow::SettingsPath() const { return PathIn(runDirectory_, kCaptureSettingsFile); }

void CaptureConfigWindow::PlaceBesideOwner() {
  HWND self = window_.hwnd();
  HWND owner = GetWindow(self, GW_OWNER);
  RECT ownerRect{}, ownRect{};
  if (!owner || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(self, &ownRect)) {
    return;  // no owner: where the system put it, the screen's middle
  }
  const std::optional<Rect> workArea = ui::WorkAreaNearest(ownerRect);
  if (!workArea) return;
  const Point at = PlaceBeside({ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left,
                                ownerRect.bottom - ownerRect.top},
                               ownRect.right - ownRect.left, ownRect.bottom - ownRect.top, *workArea);
  SetWindowPos(self, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CaptureConfigWindow::SetEdges(const Rect& rectangle) {
  edges_.Show(rectangle);
  ShowStatus({});
}

void CaptureConfigWindow::TakeMarkedFrame(const Rect& frame, std::string_view picture) {
  SetEdges(frame);
  pictureBox_.SetPicture(picture);
  // The overlay's closing hands the front to whichever window the system
  // picks, the main window as a rule: the player goes on here.
  window_.Show();
}

void CaptureConfigWindow::KeepEdges() {
  // The boxes hold what they held: the player, who may have meant to take
  // the frame, reads that nothing changed and how a frame is taken.
  ShowStatus(kRegionUnchanged);
  window_.Show();
}

void CaptureConfigWindow::ShowStatus(std::string_view text, COLORREF color, std::string_view toolTip) {
  status_.SetTextColor(color);
  status_.SetText(text);
  status_.SetToolTip(toolTip);
}

void CaptureConfigWindow::ShowSecretKey(bool shown) {
  secretKeyBox_.SetMasked(!shown);
  showSecretKey_.SetChecked(shown);
}

void CaptureConfigWindow::Save() {
  CaptureSettings settings = read_;
  settings.apiKey = apiKeyBox_.Text();
  settings.secretKey = secretKeyBox_.Text();
  edges_.Into(settings);
  // 自动 is what no record means: a file that never had one gains none.
  const Recognition chosen = ChosenRecognition();
  if (chosen != Recognition::kAuto || read_.recognition) settings.recognition = chosen;
  // Likewise Home: a file that never named a key names none.
  const HotKey hotKey = ChosenHotKey();
  if (hotKey != kHomeHotKey || !read_.hotKey.empty()) settings.hotKey = HotKeyName(hotKey);
  // 自动识别 is the main window's: as it is now, not as this window found it.
  const std::string path = SettingsPath();
  settings.autoRead = CaptureSettingsInEffect(path).autoRead;
  // A failed write keeps the old file, and these settings for this run.
  const WriteOutcome outcome = SaveCaptureSettings(path, settings);
  // Stored, in the file or for this run: the secret key goes out of sight.
  if (!settings.secretKey.empty()) ShowSecretKey(false);
  if (!outcome.written()) {
    const std::string why = "截图配置未能保存到：\r\n" + path + "\r\n原因：" + WriteFailureText(outcome) +
                            "。\r\n\r\n在关闭本工具之前，截图搜索仍按窗口中的设置进行；"
                            "下次打开本工具时，用的仍是原来的设置。";
    ShowStatus(kUnsavedInEffect, kRed, why);
    ShowMessage(why);
    return;
  }
  // Saved, but what a run would still ask for is said now, not at Home.
  const CaptureSettings saved = ParseCaptureSettings(FormatCaptureSettings(settings));
  std::string lacking;
  if (!HasCaptureRectangle(saved)) lacking = "还没有选取截图范围";
  if (RecognitionOf(saved) == Recognition::kCloud && !HasCloudKeys(saved)) {
    if (!lacking.empty()) lacking.append("；");
    lacking.append("云端识别还缺 ").append(MissingCloudKeys(saved));
  }
  if (lacking.empty()) {
    ShowStatus(kSaved);
  } else {
    ShowStatus(std::string(kSavedBut).append(lacking), kRed);
  }
  if (onSaved) onSaved();
}

void CaptureConfigWindow::ShowRecognition(Recognition recognition) {
  for (const auto& [button, value] : recognitionButtons_) button.SetChecked(value == recognition);
}

void CaptureConfigWindow::ShowHotKey(const HotKey& key) {
  BYTE flags = 0;
  for (const auto& [control, hotKey] : kModifierFlags) {
    if (key.modifiers & hotKey) flags |= control;
  }
  hotKeyBox_.Send(HKM_SETHOTKEY, MAKEWORD(static_cast<BYTE>(key.virtualKey), flags));
}

HotKey CaptureConfigWindow::ChosenHotKey() const {
  const auto value = static_cast<WORD>(hotKeyBox_.Send(HKM_GETHOTKEY));
  if (LOBYTE(value) == 0) return kHomeHotKey;
  HotKey key{.modifiers = 0, .virtualKey = LOBYTE(value)};
  for (const auto& [control, hotKey] : kModifierFlags) {
    if (HIBYTE(value) & control) key.modifiers |= hotKey;
  }
  return key;
}

Recognition CaptureConfigWindow::ChosenRecognition() const {
  for (const auto& [button, value] : recognitionButtons_) {
    if (button.Checked()) return value;
  }
  return Recognition::kAuto;
}

void CaptureConfigWindow::TestCapture() {
  const std::optional<Rect> marked = edges_.Marked();
  if (!marked) {
    ShowMessage("请先选取截图范围");
    return;
  }
  const std::string picture = CaptureScreenToBmp(marked->left, marked->top, marked->width, marked->height);
  WriteScreenshotFile(PathIn(runDirectory_, kScreenshotFile), picture);
  // The bytes captured here, not the file: another capture may have written it since.
  pictureBox_.SetPicture(picture);
}

}  // namespace yz
