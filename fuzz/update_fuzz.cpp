// The bank update's decisions on arbitrary bytes: the check a downloaded
// bank must pass, the announcement page and its address, the order of
// versions, the signature's formats. No crash, and what they accept keeps their promises: an address
// they announce comes back from its page unchanged.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank_file.h"
#include "base/base64.h"
#include "base/text.h"
#include "fuzz_check.h"
#include "update/bank_signature.h"
#include "update/update.h"
#include "web/url.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A bank that passes the check must, once decoded and split on the entry separator, hold at
  // least one non-empty entry.
  if (yz::BankFileProblem(bytes).empty()) {
    bool anyEntry = false;
    yz::ForEachPiece(yz::DecodeBankFile(bytes), yz::kEntrySeparator,
                     [&](std::string_view entry) { anyEntry = anyEntry || !entry.empty(); });
    Check(anyEntry);
  }
  // Both readers must keep the same promises: a non-empty version, an address that
  // AnnouncedAddress gives back unchanged, and a signature that is either absent or exactly
  // kSignatureBytes long.
  for (const auto& announcement : {yz::ReadAnnouncement(bytes), yz::ReadAnnouncementPage(bytes)}) {
    if (!announcement) continue;
    Check(!announcement->version.empty());
    Check(announcement->address.empty() || yz::AnnouncedAddress(announcement->address) == announcement->address);
    Check(announcement->signature.empty() || announcement->signature.size() == yz::kSignatureBytes);
  }
  // Run only to catch crashes; its result is not checked.
  yz::HoldsWholeAnnouncement(bytes);
  const yz::fuzz::SplitInput versions(data, size);
  // The two halves of the input are compared both ways, and the orderings must mirror: less one
  // way means greater the other.
  Check(yz::CompareVersions(versions.head, versions.rest) == 0 <=> yz::CompareVersions(versions.rest, versions.head));
  Check(yz::CompareVersions(versions.head, versions.head) == 0);
  // An accepted address must also be downloadable and stable, and a page written around it with
  // version "1" must read back with all three fields intact.
  if (const auto announced = yz::AnnouncedAddress(bytes)) {
    Check(yz::DownloadableAddress(*announced) == *announced);
    Check(yz::AnnouncedAddress(*announced) == *announced);
    const std::string signature(yz::kSignatureBytes, 's');
    const auto read = yz::ReadAnnouncementPage(yz::AnnouncementText("1", *announced, signature));
    Check(read && read->address == *announced && read->version == "1" && read->signature == signature);
  }
  // The address must start with http in any case, with no space, control byte or DEL anywhere in
  // it.
  if (const auto address = yz::DownloadableAddress(bytes)) {
    Check(yz::UpperCase(address->substr(0, 4)) == "HTTP");
    for (char c : *address) Check(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
  }
  if (const auto signature = yz::SignatureFromDer(bytes)) {
    Check(signature->size() == yz::kSignatureBytes);
    Check(yz::SignatureToDer(*signature) == bytes);  // DER has one spelling
  }
  if (const auto key = yz::PublicKeyFromPem(bytes)) Check(key->size() == yz::kPublicKeyBytes);
  // Any input that decodes must re-encode to itself once spaces, tabs and line breaks are removed.
  if (const auto decoded = yz::DecodeBase64(bytes)) {
    std::string digits(bytes);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    Check(yz::EncodeBase64(*decoded) == digits);
  }
  // The first 16 bytes are copied raw into two signed 64-bit values, so negatives and zero maxima
  // occur, and the position must still fall in 0..1000.
  if (size >= 16) {
    std::int64_t progress, maximum;
    __builtin_memcpy(&progress, data, 8);
    __builtin_memcpy(&maximum, data + 8, 8);
    const int position = yz::DownloadProgress(progress, maximum);
    Check(position >= 0 && position <= 1000);
  }
  return 0;
}
