/*
 * Parses and maps a PE image from bytes without any system call, so its checks can run on any
 * host. ReadHeaders validates the DOS, file and optional headers and the section table against the
 * file and fills Headers, whose image size grows to cover every section. MapImage lays the file
 * out in a caller-supplied buffer of exactly that size. It then refuses per-thread TLS data,
 * applies base relocations, resolves imports through callbacks and reads the TLS callback list, in
 * that order. FindExport and PageProtections work afterwards on the mapped image and its headers.
 * Each offset is range-checked with Inside before it is read.
 */
#include "pe/pe_image.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

namespace yz::pe {
namespace {

// Read and Write copy raw bytes into native integers, so they give the file's values only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "the PE format is little-endian, as is every Windows host");

// Layout of the published PE/COFF structures: offsets within each.
constexpr std::uint64_t kDosHeaderSize = 64;
// The 32-bit field here holds the file offset of the NT signature.
constexpr std::uint64_t kDosLfanew = 60;
constexpr std::uint64_t kFileHeaderSize = 20;   // after the 4-byte signature
constexpr std::uint64_t kSectionHeaderSize = 40;
// Each data directory entry is a 4-byte RVA followed by a 4-byte size.
constexpr std::uint64_t kDirectoryEntrySize = 8;
// The optional header up to its data directories.
constexpr std::uint64_t kOptionalFixedSize32 = 96;
// Both sizes end just after NumberOfRvaAndSizes, which ReadHeaders therefore reads at the fixed
// size minus 4.
constexpr std::uint64_t kOptionalFixedSize64 = 112;
constexpr std::uint16_t kMagic32 = 0x10B;
constexpr std::uint16_t kMagic64 = 0x20B;
constexpr std::uint64_t kImportDescriptorSize = 20;
constexpr std::uint64_t kExportDirectorySize = 40;
constexpr std::uint64_t kRelocationBlockHeader = 8;

constexpr unsigned kRelocAbsolute = 0;
// The type sits in the top four bits of each 16-bit entry: 3 adds the delta to a 32-bit value, 10
// to a 64-bit one, and 0 is padding.
constexpr unsigned kRelocHighLow = 3;
constexpr unsigned kRelocDir64 = 10;

// Whether [offset, offset + length) lies within [0, limit); no sum can wrap,
// as every operand is below 2^33.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
  // Example: offset 10 and length 6 fit a limit of 16, while length 7 does not, because 7 exceeds
  // 16 - 10.
  return offset <= limit && length <= limit - offset;
}

template <typename T>
T Read(const std::uint8_t* bytes, std::uint64_t offset) {
  T value;
  // memcpy reads at any alignment; the caller must already have checked the range.
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void Write(std::uint8_t* bytes, std::uint64_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

const std::uint8_t* Bytes(std::string_view file) { return reinterpret_cast<const std::uint8_t*>(file.data()); }

// A zero-terminated name at rva inside the image, or nullptr when it does
// not end within kMaxNameLength bytes and before the image does.
const char* NameAt(std::span<const std::uint8_t> image, std::uint64_t rva) {
  if (rva >= image.size()) return nullptr;
  // The search for the terminator covers the smaller of what is left of the image and
  // kMaxNameLength: a name at rva 10 of a 16-byte image is searched in 6 bytes.
  if (!std::memchr(image.data() + rva, 0, std::min(image.size() - rva, kMaxNameLength))) return nullptr;
  return reinterpret_cast<const char*>(image.data() + rva);
}

// Whether the zero-terminated name at rva is exactly name; it reads no
// further than name's length, however long the bytes there run on.
bool NameIs(std::span<const std::uint8_t> image, std::uint64_t rva, std::string_view name) {
  // The bounds are checked before memcmp, and the zero after the compared bytes keeps the name
  // "abc" from matching a stored "abcd".
  return Inside(rva, name.size() + 1, image.size()) && std::memcmp(image.data() + rva, name.data(), name.size()) == 0 &&
         image[rva + name.size()] == 0;
}

// A pointer-sized value of the image: thunks, TLS addresses.
std::uint64_t ReadPointer(std::span<const std::uint8_t> image, std::uint64_t rva, bool is64) {
  // A 32-bit image's pointer is zero-extended to 64 bits.
  return is64 ? Read<std::uint64_t>(image.data(), rva) : Read<std::uint32_t>(image.data(), rva);
}

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  // Example: AlignUp(0x1234, 0x1000) is 0x2000; ReadHeaders rejects a zero section alignment
  // before this is reached.
  return (value + alignment - 1) / alignment * alignment;
}

Error ReadSections(std::string_view file, std::uint64_t tableOffset, unsigned count, Headers& headers) {
  const std::uint8_t* bytes = Bytes(file);
  headers.sections.clear();
  headers.sections.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // The caller checked that the whole table lies in the file, so each 40-byte header read is
    // inside it.
    const std::uint64_t at = tableOffset + i * kSectionHeaderSize;
    Section s;
    s.virtualSize = Read<std::uint32_t>(bytes, at + 8);
    s.virtualAddress = Read<std::uint32_t>(bytes, at + 12);
    s.rawSize = Read<std::uint32_t>(bytes, at + 16);
    s.rawOffset = Read<std::uint32_t>(bytes, at + 20);
    s.characteristics = Read<std::uint32_t>(bytes, at + 36);
    // A section without raw data gets no file check, and LayOut ignores its raw offset.
    if (s.rawSize > 0 && !Inside(s.rawOffset, s.rawSize, file.size())) return Error::kRawDataOutsideFile;
    // The larger of the two sizes is taken, so raw data longer than the virtual size still ends
    // inside the image: address 0x1000 with sizes 0x200 and 0x400 at alignment 0x1000 ends at
    // 0x2000.
    const std::uint64_t end =
        AlignUp(std::uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize), headers.sectionAlignment);
    // The image size only grows from the declared SizeOfImage, never shrinks.
    headers.imageSize = std::max(headers.imageSize, end);
    headers.sections.push_back(s);
  }
  return Error::kOk;
}

Error CheckImageRanges(const Headers& headers) {
  // The upper limit keeps every later offset small; a zero size would leave nothing to allocate.
  if (headers.imageSize > kMaxImageSize) return Error::kImageTooLarge;
  if (headers.imageSize == 0) return Error::kEmptyImage;
  if (headers.headersSize > headers.imageSize) return Error::kHeadersOutsideImage;
  // An entry point of 0 passes here; Notify treats 0 as no entry point.
  if (headers.entryPoint >= headers.imageSize) return Error::kEntryOutsideImage;
  for (unsigned d : {kExportDirectory, kImportDirectory, kExceptionDirectory, kRelocationDirectory, kTlsDirectory}) {
    const DataDirectory& dir = headers.directories[d];
    // A directory whose RVA and size are both zero counts as absent; any other must lie wholly
    // inside the image.
    if ((dir.rva != 0 || dir.size != 0) && !Inside(dir.rva, dir.size, headers.imageSize)) {
      return Error::kDirectoryOutsideImage;
    }
  }
  return Error::kOk;
}

void LayOut(std::string_view file, const Headers& headers, std::span<std::uint8_t> image) {
  // The zeroing gives the part of a section past its raw data zero bytes, as the loader must.
  std::memset(image.data(), 0, image.size());
  // MapImage has already checked that the file holds headersSize bytes.
  std::memcpy(image.data(), file.data(), headers.headersSize);
  for (const Section& s : headers.sections) {
    // A section at RVA 0 would overwrite the headers. Each other one fits:
    // the image size covers the end of every section's raw data.
    if (s.rawSize == 0 || s.virtualAddress == 0) continue;
    // Sections are copied in table order, so where two overlap the later one's bytes remain.
    std::memcpy(image.data() + s.virtualAddress, file.data() + s.rawOffset, s.rawSize);
  }
}

Error Relocate(std::span<std::uint8_t> image, const Headers& headers, std::uint64_t base) {
  // Example: an image preferring 0x180000000 but mapped at 0x7FF600000000 gets their difference
  // added at each site.
  const std::uint64_t delta = base - headers.imageBase;  // modulo 2^64, and its low half modulo 2^32
  // With relocations stripped, the image can run only at its preferred base.
  if (delta != 0 && (headers.characteristics & kFileRelocsStripped)) return Error::kNotRelocatable;
  const DataDirectory dir = headers.directories[kRelocationDirectory];
  // The walk runs also without a move: a broken table fails the load either way.
  std::uint64_t offset = 0;
  while (offset < dir.size) {
    // A tail of the directory too short for a block header fails the load.
    if (dir.size - offset < kRelocationBlockHeader) return Error::kRelocationBlockSize;
    const std::uint64_t block = dir.rva + offset;
    const std::uint32_t page = Read<std::uint32_t>(image.data(), block);
    const std::uint32_t blockSize = Read<std::uint32_t>(image.data(), block + 4);
    // A block whose page RVA is 0 ends the walk, and no bytes after it in the directory are read.
    if (page == 0) break;  // the terminating block some linkers write
    // A block size of at least 8 keeps the walk moving forward, and a block size within the rest
    // of the directory keeps the entries inside it, since CheckImageRanges placed the directory in
    // the image.
    if (blockSize < kRelocationBlockHeader || blockSize > dir.size - offset) return Error::kRelocationBlockSize;
    // A block with an odd number of bytes after its header loses the last byte.
    const std::uint64_t entries = (blockSize - kRelocationBlockHeader) / 2;
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint16_t entry = Read<std::uint16_t>(image.data(), block + kRelocationBlockHeader + 2 * i);
      // The low 12 bits are an offset into the block's page: page 0x2000 with entry 0x3010 is type
      // 3 at 0x2010.
      const std::uint64_t site = std::uint64_t{page} + (entry & 0x0FFF);
      switch (entry >> 12) {
        case kRelocAbsolute:
          break;
        case kRelocHighLow:
          // The page value itself is never checked, so each site is bounds-checked on its own.
          if (!Inside(site, 4, image.size())) return Error::kRelocationSiteOutsideImage;
          Write<std::uint32_t>(image.data(), site,
                               Read<std::uint32_t>(image.data(), site) + static_cast<std::uint32_t>(delta));
          break;
        case kRelocDir64:
          if (!Inside(site, 8, image.size())) return Error::kRelocationSiteOutsideImage;
          Write<std::uint64_t>(image.data(), site, Read<std::uint64_t>(image.data(), site) + delta);
          break;
        default:
          // Any other type fails the load, even one the format defines.
          return Error::kUnknownRelocation;
      }
    }
    offset += blockSize;
  }
  return Error::kOk;
}

Error ResolveImports(std::span<std::uint8_t> image, const Headers& headers, const ImportCallbacks& imports) {
  const DataDirectory dir = headers.directories[kImportDirectory];
  // Only the RVA marks an import table as present; its size is not used to bound the walk.
  if (dir.rva == 0) return Error::kOk;
  const unsigned width = headers.PointerSize();
  // The top bit of a thunk marks an import by ordinal, and its low 16 bits hold the ordinal.
  const std::uint64_t ordinalFlag = headers.is64 ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31;
  // Descriptors may share one long table: count what is resolved, or the
  // walk could take the square of the image's size.
  std::uint64_t resolved = 0;
  // The walk ends at a descriptor whose name or address table is zero, and each descriptor is
  // bounds-checked when it is reached.
  for (std::uint64_t at = dir.rva;; at += kImportDescriptorSize) {
    if (!Inside(at, kImportDescriptorSize, image.size())) return Error::kImportOutsideImage;
    const std::uint32_t lookupTable = Read<std::uint32_t>(image.data(), at);  // OriginalFirstThunk
    const std::uint32_t nameRva = Read<std::uint32_t>(image.data(), at + 12);
    const std::uint32_t addressTable = Read<std::uint32_t>(image.data(), at + 16);  // FirstThunk
    if (nameRva == 0 || addressTable == 0) break;
    const char* libraryName = NameAt(image, nameRva);
    if (!libraryName) return Error::kImportOutsideImage;
    // Libraries and functions both count against kMaxImports, so the total work stays bounded.
    if (++resolved > kMaxImports) return Error::kTooManyImports;
    // A library loaded here is not freed by this file when a later import fails; the callback's
    // owner must keep track of it.
    void* library = imports.load(libraryName);
    if (!library) return Error::kLibraryNotLoaded;
    // The lookup table keeps the names when the address table has been
    // bound or overwritten; old linkers leave it out.
    const std::uint64_t lookup = lookupTable != 0 ? lookupTable : addressTable;
    for (std::uint64_t i = 0;; ++i) {
      const std::uint64_t lookupSlot = lookup + i * width, addressSlot = addressTable + i * width;
      if (!Inside(lookupSlot, width, image.size()) || !Inside(addressSlot, width, image.size())) {
        return Error::kImportOutsideImage;
      }
      // The thunk is read from the lookup slot before the address slot is written, so it works
      // even when both tables are the same one.
      const std::uint64_t thunk = ReadPointer(image, lookupSlot, headers.is64);
      if (thunk == 0) break;
      if (++resolved > kMaxImports) return Error::kTooManyImports;
      std::uint64_t address = 0;
      if (thunk & ordinalFlag) {
        address = imports.byOrdinal(library, static_cast<std::uint16_t>(thunk & 0xFFFF));
      } else {
        // A hint of two bytes, then the name.
        const char* name = thunk < image.size() ? NameAt(image, thunk + 2) : nullptr;
        if (!name) return Error::kImportOutsideImage;
        address = imports.byName(library, name);
      }
      // An unresolved import fails the load instead of leaving a zero address in the table.
      if (address == 0) return Error::kImportNotFound;
      if (headers.is64) {
        Write<std::uint64_t>(image.data(), addressSlot, address);
      } else {
        // In a 32-bit image the address the callback returns is cut to 32 bits.
        Write<std::uint32_t>(image.data(), addressSlot, static_cast<std::uint32_t>(address));
      }
    }
  }
  return Error::kOk;
}

// Whether the TLS directory declares data per thread: a template (raw data
// or zero fill) or an index, whatever its size. Read as the file holds it,
// before relocation, so that what it declares does not depend on the base.
Error CheckNoThreadData(std::span<const std::uint8_t> image, const Headers& headers) {
  const DataDirectory dir = headers.directories[kTlsDirectory];
  if (dir.rva == 0) return Error::kOk;
  const unsigned width = headers.PointerSize();
  // StartAddressOfRawData, EndAddressOfRawData, AddressOfIndex,
  // AddressOfCallBacks, then SizeOfZeroFill.
  if (!Inside(dir.rva, 4 * width + 4, image.size())) return Error::kTlsOutsideImage;
  std::uint32_t zeroFill = 0;
  std::memcpy(&zeroFill, image.data() + dir.rva + 4 * width, sizeof zeroFill);
  // Any nonzero template start or end, index address or zero-fill size refuses the image; only the
  // callback array may be present.
  const bool declared = ReadPointer(image, dir.rva, headers.is64) != 0 ||
                        ReadPointer(image, dir.rva + width, headers.is64) != 0 ||
                        ReadPointer(image, dir.rva + 2 * width, headers.is64) != 0 || zeroFill != 0;
  return declared ? Error::kStaticTls : Error::kOk;
}

// The TLS directory holds addresses, not RVAs: read it after relocation.
// CheckNoThreadData found the directory inside the image.
Error ReadTlsCallbacks(std::span<const std::uint8_t> image, const Headers& headers, std::uint64_t base,
                       std::vector<std::uint32_t>& callbacks) {
  callbacks.clear();
  const DataDirectory dir = headers.directories[kTlsDirectory];
  if (dir.rva == 0) return Error::kOk;
  const unsigned width = headers.PointerSize();
  // AddressOfCallBacks is the fourth pointer-sized field, and after relocation it holds an
  // absolute address at base.
  const std::uint64_t array = ReadPointer(image, dir.rva + 3 * width, headers.is64);
  if (array == 0) return Error::kOk;
  // Example: an array at 0x180005000 with base 0x180000000 lies at RVA 0x5000.
  const std::uint64_t arrayRva = array - base;  // wraps to a huge value below the base
  for (std::uint64_t i = 0;; ++i) {
    const std::uint64_t slot = arrayRva + i * width;
    // Checking arrayRva first keeps i * width from being added to a wrapped value; the loop ends
    // at a zero entry or when the slot leaves the image.
    if (arrayRva >= image.size() || !Inside(slot, width, image.size())) return Error::kTlsOutsideImage;
    const std::uint64_t callback = ReadPointer(image, slot, headers.is64);
    if (callback == 0) break;
    // Each callback is stored as an RVA, and InMemoryLibrary adds its base back when it calls it.
    const std::uint64_t rva = callback - base;
    if (rva >= image.size()) return Error::kTlsOutsideImage;
    callbacks.push_back(static_cast<std::uint32_t>(rva));
  }
  return Error::kOk;
}

// The decimal text of an ordinal: what converting the number back to text
// gives again, so "01" and "+1" stay names.
bool ParseOrdinal(std::string_view name, std::int64_t& ordinal) {
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), ordinal);
  // from_chars accepts no leading '+', and the round trip through to_string rejects leading zeros,
  // so "7" is an ordinal while "07" is looked up as a name.
  return ec == std::errc() && end == name.data() + name.size() && std::to_string(ordinal) == name;
}

}  // namespace

Error ReadHeaders(std::string_view file, Machine machine, Headers& headers) {
  // The headers are reset so that a failed read leaves no fields from an earlier image.
  headers = Headers{};
  const std::uint8_t* bytes = Bytes(file);
  if (file.size() < kDosHeaderSize) return Error::kTooShort;
  if (Read<std::uint16_t>(bytes, 0) != 0x5A4D) return Error::kNoDosSignature;
  const std::uint64_t nt = Read<std::uint32_t>(bytes, kDosLfanew);
  // The signature and the whole file header must lie in the file before any of their fields are
  // read.
  if (!Inside(nt, 4 + kFileHeaderSize, file.size())) return Error::kHeadersOutsideFile;
  if (Read<std::uint32_t>(bytes, nt) != 0x00004550) return Error::kNoPeSignature;

  const std::uint64_t fileHeader = nt + 4;
  headers.machine = static_cast<Machine>(Read<std::uint16_t>(bytes, fileHeader));
  const unsigned sectionCount = Read<std::uint16_t>(bytes, fileHeader + 2);
  const std::uint64_t optionalSize = Read<std::uint16_t>(bytes, fileHeader + 16);
  headers.characteristics = Read<std::uint16_t>(bytes, fileHeader + 18);
  // The machine and the executable flag are checked before anything else in the optional header is
  // read.
  if (headers.machine != machine) return Error::kWrongMachine;
  if (!(headers.characteristics & kFileExecutable)) return Error::kNotExecutable;

  const std::uint64_t optional = fileHeader + kFileHeaderSize;
  if (!Inside(optional, optionalSize, file.size())) return Error::kHeadersOutsideFile;
  // At least the two magic bytes must be present before the magic is read.
  if (optionalSize < 2) return Error::kOptionalHeaderTooShort;
  const std::uint16_t magic = Read<std::uint16_t>(bytes, optional);
  headers.is64 = magic == kMagic64;
  // AMD64 requires the PE32+ magic, and every other machine requires PE32.
  if (magic != (machine == Machine::kAmd64 ? kMagic64 : kMagic32)) return Error::kUnknownFormat;
  const std::uint64_t fixedSize = headers.is64 ? kOptionalFixedSize64 : kOptionalFixedSize32;
  if (optionalSize < fixedSize) return Error::kOptionalHeaderTooShort;
  headers.entryPoint = Read<std::uint32_t>(bytes, optional + 16);
  // In PE32 the base is 4 bytes at offset 28, after BaseOfData; in PE32+ it is 8 bytes at offset
  // 24.
  headers.imageBase =
      headers.is64 ? Read<std::uint64_t>(bytes, optional + 24) : Read<std::uint32_t>(bytes, optional + 28);
  headers.sectionAlignment = Read<std::uint32_t>(bytes, optional + 32);
  // SizeOfImage is only a starting value; ReadSections enlarges it to cover each section.
  headers.imageSize = Read<std::uint32_t>(bytes, optional + 56);
  const std::uint32_t directoryCount = Read<std::uint32_t>(bytes, optional + fixedSize - 4);
  // Directories beyond the array's capacity are ignored, and any that are not declared stay zero.
  const std::uint64_t directories = std::min<std::uint64_t>(directoryCount, headers.directories.size());
  // Even capped, the declared directories must fit in the optional header's declared size.
  if (fixedSize + directories * kDirectoryEntrySize > optionalSize) return Error::kOptionalHeaderTooShort;
  for (std::uint64_t d = 0; d < directories; ++d) {
    const std::uint64_t at = optional + fixedSize + d * kDirectoryEntrySize;
    headers.directories[d] = {Read<std::uint32_t>(bytes, at), Read<std::uint32_t>(bytes, at + 4)};
  }
  // This is checked before ReadSections, whose AlignUp divides by it.
  if (headers.sectionAlignment == 0) return Error::kZeroSectionAlignment;
  if (sectionCount > kMaxSections) return Error::kTooManySections;

  // The section table follows the optional header, whatever size it declares.
  const std::uint64_t sectionTable = optional + optionalSize;
  if (!Inside(sectionTable, sectionCount * kSectionHeaderSize, file.size())) return Error::kSectionTableOutsideFile;
  // headersSize ends at the section table rather than at SizeOfHeaders, and LayOut copies exactly
  // this much.
  headers.headersSize = sectionTable + sectionCount * kSectionHeaderSize;
  if (const Error e = ReadSections(file, sectionTable, sectionCount, headers); e != Error::kOk) return e;
  return CheckImageRanges(headers);
}

Error MapImage(std::string_view file, const Headers& headers, std::span<std::uint8_t> image, std::uint64_t base,
               const ImportCallbacks& imports, std::vector<std::uint32_t>& tlsCallbacks) {
  tlsCallbacks.clear();
  // The buffer must be exactly the enlarged image size, because every later bounds check compares
  // against image.size().
  if (image.size() != headers.imageSize || file.size() < headers.headersSize) return Error::kWrongBufferSize;
  LayOut(file, headers, image);
  // Refused before any library is loaded for its imports.
  if (const Error e = CheckNoThreadData(image, headers); e != Error::kOk) return e;
  if (const Error e = Relocate(image, headers, base); e != Error::kOk) return e;
  if (const Error e = ResolveImports(image, headers, imports); e != Error::kOk) return e;
  // This comes last because the TLS directory holds absolute addresses, which match base only
  // after Relocate.
  return ReadTlsCallbacks(image, headers, base, tlsCallbacks);
}

std::uint32_t FindExport(std::span<const std::uint8_t> image, const Headers& headers, std::string_view name) {
  const DataDirectory dir = headers.directories[kExportDirectory];
  // The image must be the mapped image of these headers, or no lookup is made.
  if (dir.size == 0 || image.size() != headers.imageSize) return 0;
  if (!Inside(dir.rva, kExportDirectorySize, image.size())) return 0;
  const std::uint8_t* bytes = image.data();
  const std::uint32_t ordinalBase = Read<std::uint32_t>(bytes, dir.rva + 16);
  const std::uint64_t functionCount = Read<std::uint32_t>(bytes, dir.rva + 20);
  const std::uint64_t nameCount = Read<std::uint32_t>(bytes, dir.rva + 24);
  const std::uint64_t functions = Read<std::uint32_t>(bytes, dir.rva + 28);
  const std::uint64_t names = Read<std::uint32_t>(bytes, dir.rva + 32);
  const std::uint64_t nameOrdinals = Read<std::uint32_t>(bytes, dir.rva + 36);
  // Bounds-checking the whole function table once allows any index below functionCount to be read.
  if (!Inside(functions, functionCount * 4, image.size())) return 0;

  // The entry of a function, 0 for a hole in the table, one outside the
  // image, or a forwarder (the text "OTHERDLL.Name" inside the directory).
  auto function = [&](std::uint64_t index) -> std::uint32_t {
    const std::uint32_t rva = Read<std::uint32_t>(bytes, functions + 4 * index);
    if (rva >= image.size()) return 0;
    // An entry pointing into the export directory's own range is forwarder text, not code.
    if (rva >= dir.rva && rva - dir.rva < dir.size) return 0;
    return rva;
  };

  if (name.find('\0') != std::string_view::npos) return 0;  // no export name holds a zero byte
  std::int64_t ordinal = 0;
  if (ParseOrdinal(name, ordinal)) {
    // Example: with ordinal base 1, the name "3" selects index 2, the third function entry.
    const std::int64_t index = ordinal - std::int64_t{ordinalBase};
    return index >= 0 && static_cast<std::uint64_t>(index) < functionCount ? function(static_cast<std::uint64_t>(index))
                                                                           : 0;
  }
  // The name and name-ordinal tables are checked only when a lookup by name needs them.
  if (!Inside(names, nameCount * 4, image.size()) || !Inside(nameOrdinals, nameCount * 2, image.size())) return 0;
  for (std::uint64_t i = 0; i < nameCount; ++i) {
    if (!NameIs(image, Read<std::uint32_t>(bytes, names + 4 * i), name)) continue;
    const std::uint16_t index = Read<std::uint16_t>(bytes, nameOrdinals + 2 * i);
    // A name ordinal is an index into the function table, not an ordinal; one out of range is
    // skipped.
    if (index >= functionCount) continue;
    // A matching name that leads to a hole or a forwarder does not end the search, so a later
    // duplicate name can still succeed.
    if (const std::uint32_t rva = function(index)) return rva;
  }
  return 0;
}

std::vector<PageRun> PageProtections(const Headers& headers, std::uint32_t pageSize) {
  constexpr std::uint8_t kWrite = 1, kExecute = 2;
  // Example: an image of 0x3100 bytes with 0x1000-byte pages spans 4 pages; pageSize must be
  // nonzero.
  const std::uint64_t pages = (headers.imageSize + pageSize - 1) / pageSize;
  std::vector<std::uint8_t> access(pages, 0);
  for (const Section& s : headers.sections) {
    const std::uint64_t size = std::max(s.virtualSize, s.rawSize);
    // Empty sections and one at RVA 0 add no rights, so the header pages stay read-only.
    if (s.virtualAddress == 0 || size == 0) continue;
    const std::uint8_t wanted = ((s.characteristics & kSectionWrite) ? kWrite : 0) |
                                ((s.characteristics & kSectionExecute) ? kExecute : 0);
    // The last page is clamped to the image, so a section whose raw data runs beyond it marks no
    // page outside the image.
    const std::uint64_t last = std::min(pages - 1, (std::uint64_t{s.virtualAddress} + size - 1) / pageSize);
    // Rights are OR-ed, so a page shared by a writable section and an executable one gets both.
    for (std::uint64_t p = s.virtualAddress / pageSize; p <= last; ++p) access[p] |= wanted;
  }
  std::vector<PageRun> runs;
  for (std::uint64_t p = 0; p < pages; ++p) {
    const bool write = access[p] & kWrite, execute = access[p] & kExecute;
    // Adjacent pages with the same rights merge into one run, so the runs cover the whole image
    // from RVA 0 without gaps.
    if (!runs.empty() && runs.back().write == write && runs.back().execute == execute) {
      runs.back().size += pageSize;
    } else {
      runs.push_back({.rva = p * pageSize, .size = pageSize, .write = write, .execute = execute});
    }
  }
  return runs;
}

}  // namespace yz::pe
