// The OCR request's encodings on a screenshot-sized picture: Base64, then
// form-URL escaping into one buffer reused for every picture, and the URL
// decoding of a reply.
#include <benchmark/benchmark.h>

#include <string>

#include "base/base64.h"
#include "web/url_encoding.h"

namespace {

// A 400x300 capture at 32 bits per pixel, as the tool's BMP holds it.
std::string Picture() {
  std::string bytes(400 * 300 * 4 + 54, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  return bytes;
}

void BM_EncodeBase64(benchmark::State& state) {
  const std::string picture = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(yz::EncodeBase64(picture));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_EncodeBase64);

void BM_FormUrlEscapeIntoBuffer(benchmark::State& state) {
  const std::string text = yz::EncodeBase64(Picture());
  std::string buffer(text.size() * 3 + 2, '\0');
  const long capacity = static_cast<long>(buffer.size()) - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        yz::FormUrlEscape(text.data(), static_cast<long>(text.size()), buffer.data(), capacity));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormUrlEscapeIntoBuffer);

void BM_UrlDecodeFromUtf8(benchmark::State& state) {
  std::string reply;
  while (reply.size() < 64 * 1024) reply += R"({"words":"%E9%95%BF%E6%B1%9F%E6%B5%81%E7%BB%8F"},)";
  for (auto _ : state) benchmark::DoNotOptimize(yz::UrlDecode(reply, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_UrlDecodeFromUtf8);

}  // namespace

BENCHMARK_MAIN();
