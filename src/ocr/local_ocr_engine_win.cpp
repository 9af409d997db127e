/*
 * Wraps Tesseract in an engine made from an in-memory model, and a holder that makes one such
 * engine on a worker thread. Create checks the model size, the page segmentation mode and the
 * upscale factor before it initialises the API. Recognise prepares the BMP with PrepareOcrPicture,
 * decodes it with Leptonica and may scale it, then, holding the state's mutex, sets the image,
 * reads the UTF-8 text and clears the API before turning the text into GBK lines. In
 * SharedLocalOcrEngine, Start runs the making once, and Wait, Failure and the destructor all block
 * until the making is done or Start was never called.
 */
#include "ocr/local_ocr_engine_win.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <climits>
#include <mutex>

#include "base/resource_win.h"
#include "base/stopwatch.h"
#include "base/workers.h"
#include "ocr/local_ocr.h"
#include "ocr/local_ocr_resources.h"

namespace yz {
namespace {

// The screenshots carry no resolution; Tesseract's layout analysis wants
// one, and a screen's is about this.
constexpr int kScreenDpi = 96;

// Leptonica frees a Pix through a pointer to the pointer; the deleter passes the address of its
// own copy.
struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using UniquePix = std::unique_ptr<Pix, PixDeleter>;

// GetUTF8Text hands back an array allocated with new[], so the array is freed with delete[].
struct TextDeleter {
  void operator()(char* text) const { delete[] text; }
};

}  // namespace

// The one API holds a single picture at a time, so the mutex serialises the set, read and clear
// steps in Recognise.
struct LocalOcrEngine::State {
  tesseract::TessBaseAPI api;
  LocalOcrOptions options;
  std::mutex mutex;
};

LocalOcrEngine::LocalOcrEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
LocalOcrEngine::~LocalOcrEngine() = default;

std::unique_ptr<LocalOcrEngine> LocalOcrEngine::Create(std::string_view model, LocalOcrOptions options) {
  // Init takes the size as an int, so a model above INT_MAX is refused rather than narrowed.
  if (model.empty() || model.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // The modes that recognise text and need no orientation model.
  if (options.pageSegMode < tesseract::PSM_AUTO || options.pageSegMode >= tesseract::PSM_COUNT) return nullptr;
  // The test is written as a negated range, so a NaN factor fails it as well.
  if (!(options.upscale >= 1 && options.upscale <= 4)) return nullptr;
  try {
    // Leptonica would report unreadable pictures on stderr; they are
    // reported as no lines instead.
    setMsgSeverity(L_SEVERITY_NONE);
    auto state = std::make_unique<State>();
    state->options = options;
    // With the model in memory, the language name only names it: no
    // tessdata folder is looked for, so the exe's folder may have any name.
    if (state->api.Init(model.data(), static_cast<int>(model.size()), "chi_sim", tesseract::OEM_LSTM_ONLY, nullptr, 0,
                        nullptr, nullptr, false, nullptr) != 0) {
      return nullptr;
    }
    state->api.SetPageSegMode(static_cast<tesseract::PageSegMode>(options.pageSegMode));
    return std::unique_ptr<LocalOcrEngine>(new LocalOcrEngine(std::move(state)));
  } catch (...) {
    return nullptr;
  }
}

std::vector<std::string> LocalOcrEngine::Recognise(std::string_view bmp) {
  try {
    const std::optional<OcrPicture> picture =
        PrepareOcrPicture(bmp, state_->options.invertDark, state_->options.colours);
    if (!picture) return {};
    UniquePix pix(pixReadMemBmp(reinterpret_cast<const l_uint8*>(picture->bmp.data()), picture->bmp.size()));
    if (!pix) return {};
    if (state_->options.upscale > 1) {
      // pixScale returns a new Pix and reset frees the unscaled one; with a factor of 2, a 300×100
      // picture becomes 600×200.
      pix.reset(pixScale(pix.get(), state_->options.upscale, state_->options.upscale));
      if (!pix) return {};
    }
    // Preparing and scaling run before the lock, so only the engine's own work waits on other
    // threads.
    const std::lock_guard lock(state_->mutex);
    tesseract::TessBaseAPI& api = state_->api;
    api.SetImage(pix.get());
    api.SetSourceResolution(kScreenDpi);
    const std::unique_ptr<char[], TextDeleter> text(api.GetUTF8Text());
    // The text is its own allocation, so it survives Clear; Clear leaves the API empty for the
    // next call.
    api.Clear();
    return text ? OcrLines(text.get()) : std::vector<std::string>{};
  } catch (...) {
    return {};
  }
}

std::string_view LocalOcrModel() { return ExeResource(YZ_OCR_MODEL); }

SharedLocalOcrEngine::~SharedLocalOcrEngine() {
  std::unique_lock lock(mutex_);
  // The worker's lambda captures this and writes to these members, so destruction waits for the
  // making to end.
  made_.wait(lock, [this] { return done_ || !started_; });
}

void SharedLocalOcrEngine::Start(std::string_view model) {
  {
    const std::lock_guard lock(mutex_);
    // Only the first call goes on; later calls return here, even when they pass another model.
    if (started_) return;
    started_ = true;
  }
  // The model is captured as a view, so its bytes must outlive the making. The stopwatch starts
  // here, so the time includes the worker's own start.
  const auto make = [this, model, watch = Stopwatch()] {
    // The engine is made outside the lock, so ReadyAfterMs, which does not wait, is not held up
    // for the whole making.
    std::unique_ptr<LocalOcrEngine> engine = LocalOcrEngine::Create(model);
    const std::lock_guard lock(mutex_);
    engine_ = std::move(engine);
    if (!engine_) failure_ = model.empty() ? "程序中没有识别模型" : "识别模型无法载入";
    readyAfterMs_ = watch.Ms();
    done_ = true;
    made_.notify_all();
  };
  // If no worker starts, done is set here, so that waiters are released and do not block forever.
  if (!StartWorker(make)) {
    const std::lock_guard lock(mutex_);
    failure_ = "无法启动识别线程";
    done_ = true;
    made_.notify_all();
  }
}

LocalOcrEngine* SharedLocalOcrEngine::Wait() {
  std::unique_lock lock(mutex_);
  made_.wait(lock, [this] { return done_ || !started_; });
  return engine_.get();
}

std::string SharedLocalOcrEngine::Failure() {
  std::unique_lock lock(mutex_);
  made_.wait(lock, [this] { return done_ || !started_; });
  // After a successful making, failure_ stays empty.
  if (!started_) return "识别引擎未启动";
  return failure_;
}

double SharedLocalOcrEngine::ReadyAfterMs() {
  // This call does not wait: it reads 0 until the worker has stored a time.
  const std::lock_guard lock(mutex_);
  return readyAfterMs_;
}

}  // namespace yz
