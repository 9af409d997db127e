// Mapping any bytes as a DLL image, for both machines: the headers, the
// layout, relocation at another base, imports, TLS callbacks, exports and
// page protections. Nothing may read or write outside the file or the image
// (AddressSanitizer watches), and what comes out must lie inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "pe/pe_image.h"

using yz::fuzz::Check;

namespace {

// Larger images are no less valid, only slower to lay out; the project's own
// DLLs are a few hundred kilobytes.
constexpr std::uint64_t kLargestLaidOut = 1u << 20;

int library;

void MapAs(std::string_view file, yz::pe::Machine machine) {
  using namespace yz::pe;
  Headers headers;
  if (ReadHeaders(file, machine, headers) != Error::kOk) return;
  Check(headers.imageSize > 0 && headers.imageSize <= kMaxImageSize);
  Check(headers.headersSize <= file.size() && headers.headersSize <= headers.imageSize);
  Check(headers.entryPoint < headers.imageSize);
  for (const Section& s : headers.sections) {
    Check(s.rawSize == 0 || std::uint64_t{s.rawOffset} + s.rawSize <= file.size());
  }
  if (headers.imageSize > kLargestLaidOut) return;

  std::uint64_t covered = 0;
  for (const PageRun& run : PageProtections(headers, 4096)) {
    Check(run.rva == covered);
    covered += run.size;
  }
  Check(covered >= headers.imageSize && covered - headers.imageSize < 4096);

  // Exactly the image's size, so a write past it is caught; left
  // uninitialised, as MapImage fills every byte.
  const std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[headers.imageSize]);
  const std::span<std::uint8_t> view(image.get(), static_cast<std::size_t>(headers.imageSize));
  std::vector<std::uint32_t> tls;
  const ImportCallbacks imports = {
      .load = [](const char* name) -> void* { return name[0] == 'x' ? nullptr : &library; },
      .byName = [](void*, const char* name) -> std::uint64_t { return name[0] == 'x' ? 0 : 0x7F001000; },
      .byOrdinal = [](void*, std::uint16_t ordinal) -> std::uint64_t { return ordinal == 0 ? 0 : 0x7F002000; }};
  const bool moves = !(headers.characteristics & kFileRelocsStripped);
  const std::uint64_t base = headers.imageBase + (moves ? 0x10000 : 0);
  if (MapImage(file, headers, view, base, imports, tls) != Error::kOk) return;
  for (std::uint32_t callback : tls) Check(callback < headers.imageSize);
  for (std::string_view name : {"SkinH_AttachRes", "SkinH_SetAero", "1", "2", "3", "Add", ""}) {
    Check(FindExport(view, headers, name) < headers.imageSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  MapAs(file, yz::pe::Machine::kI386);
  MapAs(file, yz::pe::Machine::kAmd64);
  return 0;
}
