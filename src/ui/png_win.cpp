/*
 * Converts 24-bit BMP files to PNG and back through WIC, all in memory. Each direction sets up
 * COM, a WIC factory and a stream over its own HGLOBAL, then drives an encoder or a decoder with a
 * format converter. Rows move one at a time and are flipped on the way, because BMP rows run
 * bottom up. StreamBytes copies the encoded result out of the stream.
 */
#include "ui/png_win.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>

#include "base/bmp.h"
#include "base/com_win.h"

namespace yz {
namespace {

using Microsoft::WRL::ComPtr;

ComPtr<IWICImagingFactory> Factory() {
  ComPtr<IWICImagingFactory> factory;
  // On failure the pointer stays null, and the callers test for that.
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  return factory;
}

// A stream over memory of its own, and what was written to it.
ComPtr<IStream> MemoryStream(std::string_view bytes = {}) {
  ComPtr<IStream> stream;
  // TRUE: the stream frees its memory when it is released.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  if (!bytes.empty()) {
    ULONG written = 0;
    if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) || written != bytes.size()) {
      return nullptr;
    }
    // The position is rewound so that a decoder reads from the first byte.
    if (FAILED(stream->Seek({}, STREAM_SEEK_SET, nullptr))) return nullptr;
  }
  return stream;
}

std::string StreamBytes(IStream* stream) {
  STATSTG stat{};
  // A size that cannot fit in the ULONG that Read takes gives an empty result.
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > UINT32_MAX) return {};
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  // The encoder leaves the position at the end, so it is moved back to the start before reading.
  if (FAILED(stream->Seek({}, STREAM_SEEK_SET, nullptr)) ||
      FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size()) {
    return {};
  }
  return bytes;
}

}  // namespace

std::string PngFromBmp24(std::string_view bmp) {
  const std::optional<BmpGeometry> g = ReadBmpGeometry(bmp);
  // Any other bit count, or a file that does not parse, gives an empty result.
  if (!g || g->bitCount != 24) return {};
  const ComInit com(COINIT_MULTITHREADED);
  const ComPtr<IWICImagingFactory> factory = Factory();
  const ComPtr<IStream> stream = MemoryStream();
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  if (!factory || !stream || FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(g->width), static_cast<UINT>(g->height)))) {
    return {};
  }
  // The encoder names the format it will write: only 24-bit BGR goes in
  // as the BMP holds it.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return {};
  // The BMP's rows go bottom up; the encoder takes them top down, a row at a time.
  const auto stride = static_cast<UINT>(g->stride);
  for (std::int32_t y = g->height - 1; y >= 0; --y) {
    // Picture row y starts after the header at y times the padded stride. For a 3-row image the
    // first row written is y = 2, which is the top row of the picture.
    auto* row = reinterpret_cast<BYTE*>(const_cast<char*>(bmp.data())) + kBmpHeaderBytes + y * g->stride;
    if (FAILED(frame->WritePixels(1, stride, stride, row))) return {};
  }
  // The frame is committed before the encoder. An empty result follows when either commit fails.
  if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return {};
  return StreamBytes(stream.Get());
}

std::string Bmp24FromPng(std::string_view png) {
  const ComInit com(COINIT_MULTITHREADED);
  const ComPtr<IWICImagingFactory> factory = Factory();
  const ComPtr<IStream> stream = MemoryStream(png);
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  if (png.empty() || !factory || !stream ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return {};
  }
  // An empty result follows when PlanBmp refuses the size.
  const std::optional<BmpGeometry> g = PlanBmp(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 24);
  if (!g) return {};
  std::string bmp = NewBmpFile(*g);
  for (std::int32_t y = 0; y < g->height; ++y) {
    const WICRect line{0, y, g->width, 1};
    // Picture row y goes into file row height-1-y. With a height of 3, row 0 lands in file row 2.
    auto* row = reinterpret_cast<BYTE*>(bmp.data()) + kBmpHeaderBytes + (g->height - 1 - y) * g->stride;
    // A rectangle one line high is copied. The buffer is given as one stride, padding included.
    if (FAILED(converter->CopyPixels(&line, static_cast<UINT>(g->stride), static_cast<UINT>(g->stride), row))) return {};
  }
  return bmp;
}

}  // namespace yz
