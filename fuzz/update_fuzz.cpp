// The bank update's decisions on arbitrary bytes: the check a downloaded
// bank must pass, the announcement page and its address. No crash, and what
// they accept keeps their promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank_file.h"
#include "bank/update.h"
#include "fuzz_check.h"
#include "toolkit/text.h"
#include "web/url.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (yz::BankFileProblem(bytes).empty()) {
    bool anyEntry = false;
    yz::ForEachPiece(yz::DecodeBankFile(bytes), yz::kEntrySeparator,
                     [&](std::string_view entry) { anyEntry = anyEntry || !entry.empty(); });
    Check(anyEntry);
  }
  if (const auto announcement = yz::ReadAnnouncement(bytes)) {
    Check(!announcement->version.empty());
    Check(yz::DownloadableAddress(announcement->address) == announcement->address);
  }
  if (const auto address = yz::DownloadableAddress(bytes)) {
    Check(yz::UpperCase(address->substr(0, 4)) == "HTTP");
    for (char c : *address) Check(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
  }
  if (size >= 16) {
    std::int64_t progress, maximum;
    __builtin_memcpy(&progress, data, 8);
    __builtin_memcpy(&maximum, data + 8, 8);
    const int position = yz::DownloadProgress(progress, maximum);
    Check(position >= 0 && position <= 1000);
  }
  return 0;
}
