// The mapping core on synthetic images: a well-formed DLL image from a small
// builder, then one mutation a row, each of which must fail cleanly (under
// AddressSanitizer the buffers are exactly as large as the image says).
#include "pe/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace yz::pe {

// Lets gtest print an Error in failure messages as "Error(n)"; declared in yz::pe, so
// argument-dependent lookup finds it for Error values.
std::ostream& operator<<(std::ostream& out, Error e) { return out << "Error(" << static_cast<int>(e) << ")"; }

namespace {

// Where the builder puts things: the file is laid out as the image is, so a
// file offset is also an RVA.
constexpr std::uint32_t kLfanew = 0x80;
// Page size, section alignment, file alignment and SizeOfHeaders are all this one value.
constexpr std::uint32_t kPage = 0x1000;
// Four pages: the headers, .text, .rdata and .data, each given one page of raw data at an offset
// equal to its RVA.
constexpr std::uint32_t kImageSize = 0x4000;
// RVAs in .text; Build writes a single 0xC3 (ret) byte at each one.
constexpr std::uint32_t kEntry = 0x1000, kAdd = 0x1010, kMultiply = 0x1020, kTlsCallback = 0x1030, kSecret = 0x1040;
// The export directory fills the start of .rdata; any export RVA inside [0x2000, 0x2200) is read
// as a forwarder string rather than code.
constexpr std::uint32_t kExports = 0x2000, kExportsSize = 0x200;
constexpr std::uint32_t kFunctions = 0x2040, kNames = 0x2060, kNameOrdinals = 0x2080;
// kForwarder lies inside the export directory's range, so its function entry is a forwarder. The
// names are spaced out: "Add" at 0x2110, "Forwarded" at 0x2140, "Multiply" at 0x2180.
constexpr std::uint32_t kDllName = 0x2100, kAddName = 0x2110, kForwarder = 0x2120, kForwardedName = 0x2140,
                        kMultiplyName = 0x2180;
// Import descriptors, the lookup table, the library's name and a hint/name entry whose name starts
// 2 bytes in, after the 16-bit hint.
constexpr std::uint32_t kImports = 0x2200, kLookup = 0x2240, kLibraryName = 0x2280, kHintName = 0x2290;
// kTlsData is an unused spot in .data that the TLS cases point a template or an index at.
constexpr std::uint32_t kTls = 0x2300, kTlsData = 0x3800;
// Where the malformed images are mapped: away from their preferred bases.
constexpr std::uint64_t kMoved32 = 0x00400000, kMoved64 = 0x7FF612340000;
// Base relocation blocks, in .rdata after the TLS directory.
constexpr std::uint32_t kRelocations = 0x2400;
// .data holds the import address table, a pointer to the global at kGlobal, and the TLS callback
// array.
constexpr std::uint32_t kAddressTable = 0x3000, kGlobalPointer = 0x3020, kGlobal = 0x3028, kTlsArray = 0x3040;
// The ordinal the second import asks for; FakeImports resolves only this one.
constexpr std::uint16_t kImportOrdinal = 7;
// Preferred bases, written into ImageBase for PE32 and PE32+.
constexpr std::uint64_t kBase32 = 0x10000000, kBase64 = 0x180000000;

struct Options {
  // Selects PE32+ on AMD64 instead of PE32 on i386.
  bool is64 = false;
  std::uint32_t optionalPadding = 0;  // bytes beyond the 16 directories
  // Written as NumberOfRvaAndSizes; room for 16 directories is still reserved in the optional
  // header whatever this says.
  std::uint32_t directoryCount = 16;
  // Size of the fourth section, rounded up to a page; 0 means there is no fourth section.
  std::uint32_t extraData = 0;        // a fourth section of zeros at kImageSize
};

// A three-section DLL: .text, .rdata with exports (two names, a forwarder,
// an ordinal-only function; the names not packed one after another),
// imports (by name and by ordinal, with a lookup table), a TLS directory and
// base relocations, and .data with the import address table, a pointer to a
// global and the TLS callback array.
struct Image {
  // Zero-filled bytes, kImageSize plus the extra data rounded to a page: extraData 0x2000 gives
  // 0x6000 bytes.
  explicit Image(Options o = {}) : is64(o.is64), bytes(kImageSize + AlignToPage(o.extraData), '\0') { Build(o); }

  // Rounds up to a multiple of 0x1000: 1 and 0x1000 both give 0x1000, and 0 gives 0.
  static std::uint32_t AlignToPage(std::uint32_t size) { return (size + kPage - 1) / kPage * kPage; }

  template <typename T>
  void Put(std::uint64_t offset, T value) {
    // memcpy writes at any alignment; the caller keeps offset + sizeof(T) within bytes.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
  }
  template <typename T>
  T Get(std::uint64_t offset) const {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  void PutText(std::uint32_t offset, std::string_view text) { std::memcpy(bytes.data() + offset, text.data(), text.size()); }
  // A pointer field is 8 bytes in PE32+ and 4 in PE32, where the value is cut to its low 32 bits.
  void PutPointer(std::uint64_t offset, std::uint64_t value) {
    if (is64) {
      Put<std::uint64_t>(offset, value);
    } else {
      Put<std::uint32_t>(offset, static_cast<std::uint32_t>(value));
    }
  }
  std::uint64_t GetPointer(std::uint64_t offset) const { return is64 ? Get<std::uint64_t>(offset) : Get<std::uint32_t>(offset); }

  // The file header follows the 4-byte PE signature at e_lfanew, and the optional header follows
  // the 20-byte file header.
  std::uint32_t fileHeader() const { return kLfanew + 4; }
  std::uint32_t optional() const { return fileHeader() + 20; }
  // The directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one, 8 bytes
  // each: directory(0) is at 0x98 + 96 = 0xF8 in PE32.
  std::uint32_t directory(unsigned d) const { return optional() + (is64 ? 112 : 96) + 8 * d; }
  // The section table starts after SizeOfOptionalHeader bytes, as read from the header, so
  // optionalPadding moves it: 0x98 + 224 = 0x178 for PE32, 0x98 + 240 = 0x188 for PE32+, 40 bytes
  // a section.
  std::uint32_t section(unsigned i) const { return optional() + Get<std::uint16_t>(fileHeader() + 16) + 40 * i; }
  std::uint64_t preferredBase() const { return is64 ? kBase64 : kBase32; }
  // The base the malformed images are mapped at.
  std::uint64_t moved() const { return is64 ? kMoved64 : kMoved32; }
  // A TLS template of size zero bytes at rva, its addresses as moved.
  void Template(std::uint32_t rva, std::uint32_t size) {
    // StartAddressOfRawData and EndAddressOfRawData, the TLS directory's first two pointer fields,
    // which are no relocation sites, so they are written with the moved base the cases map at.
    PutPointer(kTls, moved() + rva);
    PutPointer(kTls + width(), moved() + rva + size);
  }
  unsigned width() const { return is64 ? 8 : 4; }
  // The top bit of a thunk marks an import by ordinal: bit 63 in PE32+, bit 31 in PE32.
  std::uint64_t ordinalFlag() const { return is64 ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31; }

  bool is64;
  std::string bytes;

 private:
  void Build(const Options& o) {
    Put<std::uint16_t>(0, 0x5A4D);
    Put<std::uint32_t>(60, kLfanew);
    Put<std::uint32_t>(kLfanew, 0x00004550);
    // The fixed part plus 16 directories plus padding: 224 bytes for PE32, 240 for PE32+.
    const std::uint16_t optionalSize = static_cast<std::uint16_t>((is64 ? 112 : 96) + 8 * 16 + o.optionalPadding);
    Put<std::uint16_t>(fileHeader(), static_cast<std::uint16_t>(is64 ? Machine::kAmd64 : Machine::kI386));
    // Three sections, or four with the extra data.
    Put<std::uint16_t>(fileHeader() + 2, o.extraData ? 4 : 3);
    Put<std::uint16_t>(fileHeader() + 16, optionalSize);
    Put<std::uint16_t>(fileHeader() + 18, kFileExecutable | kFileDll);
    Put<std::uint16_t>(optional(), is64 ? 0x20B : 0x10B);
    Put<std::uint32_t>(optional() + 16, kEntry);
    if (is64) {
      // ImageBase is 8 bytes at offset 24 in PE32+, and 4 bytes at 28 in PE32, where BaseOfData
      // takes offset 24.
      Put<std::uint64_t>(optional() + 24, kBase64);
    } else {
      Put<std::uint32_t>(optional() + 28, static_cast<std::uint32_t>(kBase32));
    }
    Put<std::uint32_t>(optional() + 32, kPage);  // SectionAlignment
    Put<std::uint32_t>(optional() + 36, kPage);  // FileAlignment
    // SizeOfImage is the whole buffer, so a fourth section counts toward it.
    Put<std::uint32_t>(optional() + 56, static_cast<std::uint32_t>(bytes.size()));
    Put<std::uint32_t>(optional() + 60, kPage);  // SizeOfHeaders
    // NumberOfRvaAndSizes sits just before the directories, at 92 in PE32 and 108 in PE32+.
    Put<std::uint32_t>(optional() + (is64 ? 108 : 92), o.directoryCount);
    // Whatever a larger optional header holds past its directories, it is
    // no section table.
    std::memset(bytes.data() + optional() + (is64 ? 112 : 96) + 8 * 16, 0xEE, o.optionalPadding);

    struct SectionLayout {
      const char* name;
      std::uint32_t rva, characteristics;
    } sections[] = {{".text", 0x1000, 0x60000020}, {".rdata", 0x2000, 0x40000040}, {".data", 0x3000, 0xC0000040}};
    for (unsigned i = 0; i < 3; ++i) {
      PutText(section(i), sections[i].name);
      // Only half of each page is declared as VirtualSize, while a full page of raw data is copied
      // from a file offset equal to the RVA.
      Put<std::uint32_t>(section(i) + 8, 0x800);  // VirtualSize
      Put<std::uint32_t>(section(i) + 12, sections[i].rva);
      Put<std::uint32_t>(section(i) + 16, kPage);  // SizeOfRawData
      Put<std::uint32_t>(section(i) + 20, sections[i].rva);
      Put<std::uint32_t>(section(i) + 36, sections[i].characteristics);
    }
    if (o.extraData) {
      PutText(section(3), ".big");
      Put<std::uint32_t>(section(3) + 8, AlignToPage(o.extraData));
      Put<std::uint32_t>(section(3) + 12, kImageSize);
      Put<std::uint32_t>(section(3) + 16, AlignToPage(o.extraData));
      Put<std::uint32_t>(section(3) + 20, kImageSize);
      Put<std::uint32_t>(section(3) + 36, 0xC0000040);
    }
    // Each code address gets a ret, so the code is real bytes.
    for (std::uint32_t at : {kEntry, kAdd, kMultiply, kTlsCallback, kSecret}) bytes[at] = '\xC3';

    Put<std::uint32_t>(directory(kExportDirectory), kExports);
    Put<std::uint32_t>(directory(kExportDirectory) + 4, kExportsSize);
    Put<std::uint32_t>(kExports + 12, kDllName);
    // With base 1, function table entry i is ordinal i + 1: Add is 1, Multiply 2, the ordinal-only
    // function 3 and the forwarder 4.
    Put<std::uint32_t>(kExports + 16, 1);  // ordinal base
    Put<std::uint32_t>(kExports + 20, 4);  // functions
    Put<std::uint32_t>(kExports + 24, 3);  // names
    Put<std::uint32_t>(kExports + 28, kFunctions);
    Put<std::uint32_t>(kExports + 32, kNames);
    Put<std::uint32_t>(kExports + 36, kNameOrdinals);
    const std::uint32_t functions[] = {kAdd, kMultiply, kSecret, kForwarder};  // ordinals 1 to 4
    for (unsigned i = 0; i < 4; ++i) Put<std::uint32_t>(kFunctions + 4 * i, functions[i]);
    const std::uint32_t names[] = {kAddName, kForwardedName, kMultiplyName};
    // Entries index the function table, not ordinals: Add goes to entry 0, Forwarded to entry 3
    // (the forwarder) and Multiply to entry 1. The names are in ascending order, and entry 2 has
    // no name.
    const std::uint16_t nameOrdinals[] = {0, 3, 1};
    for (unsigned i = 0; i < 3; ++i) {
      Put<std::uint32_t>(kNames + 4 * i, names[i]);
      Put<std::uint16_t>(kNameOrdinals + 2 * i, nameOrdinals[i]);
    }
    PutText(kDllName, "test.dll");
    PutText(kAddName, "Add");
    PutText(kForwarder, "OTHER.Function");
    PutText(kForwardedName, "Forwarded");
    PutText(kMultiplyName, "Multiply");

    Put<std::uint32_t>(directory(kImportDirectory), kImports);
    // Two 20-byte descriptors: the first is filled in, and the second stays zero as the
    // terminator.
    Put<std::uint32_t>(directory(kImportDirectory) + 4, 40);
    Put<std::uint32_t>(kImports, kLookup);
    // OriginalFirstThunk is at offset 0, the name at 12 and FirstThunk, the address table, at 16.
    Put<std::uint32_t>(kImports + 12, kLibraryName);
    Put<std::uint32_t>(kImports + 16, kAddressTable);
    PutText(kLibraryName, "lib.dll");
    PutText(kHintName + 2, "Alpha");
    // Both tables list the same two imports, by name and then by ordinal 7, followed by a zero
    // thunk that ends them.
    for (std::uint32_t table : {kLookup, kAddressTable}) {
      PutPointer(table, kHintName);
      PutPointer(table + width(), ordinalFlag() | kImportOrdinal);
    }

    Put<std::uint32_t>(directory(kTlsDirectory), kTls);
    // Six fields: start, end, index address, callback array address, zero fill size and
    // characteristics, each pointer 4 or 8 bytes wide.
    Put<std::uint32_t>(directory(kTlsDirectory) + 4, is64 ? 40 : 24);
    // AddressOfCallBacks, the fourth field, holds an absolute address at the preferred base and so
    // is a relocation site.
    PutPointer(kTls + 3 * width(), preferredBase() + kTlsArray);
    // One callback followed by a zero pointer that ends the array.
    PutPointer(kTlsArray, preferredBase() + kTlsCallback);
    PutPointer(kGlobalPointer, preferredBase() + kGlobal);

    // Two blocks: the TLS directory's callback address in .rdata; the
    // global pointer and the callback in .data. Each padded with an
    // absolute entry to a multiple of four bytes, as linkers do.
    const std::uint16_t type = is64 ? 0xA000 : 0x3000;
    // Block sizes count the 8-byte header (page RVA and size) plus 2 bytes an entry: 12 for one
    // entry with its zero padding, 16 for two with padding.
    const std::uint32_t firstBlock = 8 + 2 * 2, secondBlock = 8 + 2 * 4;
    Put<std::uint32_t>(kRelocations, 0x2000);
    Put<std::uint32_t>(kRelocations + 4, firstBlock);
    // Type in the top 4 bits (0xA, DIR64, or 0x3, HIGHLOW), page offset in the low 12: PE32
    // relocates 0x230C and writes 0x330C, and PE32+ relocates 0x2318 and writes 0xA318.
    Put<std::uint16_t>(kRelocations + 8, static_cast<std::uint16_t>(type | ((kTls + 3 * width()) & 0xFFF)));
    const std::uint32_t second = kRelocations + firstBlock;
    Put<std::uint32_t>(second, 0x3000);
    Put<std::uint32_t>(second + 4, secondBlock);
    Put<std::uint16_t>(second + 8, static_cast<std::uint16_t>(type | (kGlobalPointer & 0xFFF)));
    Put<std::uint16_t>(second + 10, static_cast<std::uint16_t>(type | (kTlsArray & 0xFFF)));
    Put<std::uint32_t>(directory(kRelocationDirectory), kRelocations);
    // The directory spans both blocks, 28 bytes.
    Put<std::uint32_t>(directory(kRelocationDirectory) + 4, firstBlock + secondBlock);
  }
};

// Imports as a test sees them: "lib.dll" loads, "Alpha" and ordinal 7 exist.
struct FakeImports {
  int library = 0;
  std::vector<std::string> loaded, names;
  std::vector<std::uint16_t> ordinals;
  // Addresses FakeImports hands out, checked in the address table after mapping.
  std::uint64_t alpha = 0x7777AAAA, byOrdinal = 0x77770007;
  bool libraryLoads = true;

  ImportCallbacks Callbacks() {
    return {.load = [this](const char* name) -> void* {
              loaded.emplace_back(name);
              // Only "lib.dll" loads, and only while libraryLoads is true; every requested name is
              // recorded in order.
              return libraryLoads && std::string_view(name) == "lib.dll" ? &library : nullptr;
            },
            .byName = [this](void* lib, const char* name) -> std::uint64_t {
              // The handle passed back must be the one load returned.
              EXPECT_EQ(lib, &library);
              names.emplace_back(name);
              return std::string_view(name) == "Alpha" ? alpha : 0;
            },
            .byOrdinal = [this](void* lib, std::uint16_t ordinal) -> std::uint64_t {
              EXPECT_EQ(lib, &library);
              ordinals.push_back(ordinal);
              // Ordinals other than kImportOrdinal are reported as missing with 0.
              return ordinal == kImportOrdinal ? byOrdinal : 0;
            }};
  }
};

struct Mapped {
  Error error = Error::kOk;
  Headers headers;
  // Null when ReadHeaders fails, since Map stops before allocating.
  std::unique_ptr<std::uint8_t[]> image;  // exactly headers.imageSize bytes
  // RVAs of the TLS callbacks as MapImage reports them: kTlsCallback for the built image at either
  // base.
  std::vector<std::uint32_t> tls;

  // The mapped image as MapImage's callers see it, for FindExport.
  std::span<const std::uint8_t> view() const { return {image.get(), static_cast<std::size_t>(headers.imageSize)}; }
  template <typename T>
  T Get(std::uint64_t offset) const {
    T value;
    std::memcpy(&value, image.get() + offset, sizeof value);
    return value;
  }
};

// Reads the headers and maps the image at base, from a copy of the bytes
// exactly as long as they are, so that any read past them is caught.
Mapped Map(const std::string& bytes, Machine machine, std::uint64_t base, FakeImports& imports) {
  Mapped m;
  // The heap copy is exactly the file's length, so a read one byte past it lands outside the
  // allocation.
  auto file = std::make_unique<char[]>(bytes.size());
  std::memcpy(file.get(), bytes.data(), bytes.size());
  const std::string_view view(file.get(), bytes.size());
  m.error = ReadHeaders(view, machine, m.headers);
  if (m.error != Error::kOk) return m;
  // Exactly SizeOfImage bytes: MapImage refuses any other size (WrongBufferSizeIsRefused).
  m.image = std::make_unique<std::uint8_t[]>(m.headers.imageSize);
  m.error = MapImage(view, m.headers, {m.image.get(), static_cast<std::size_t>(m.headers.imageSize)}, base, imports.Callbacks(), m.tls);
  return m;
}

Mapped Map(const Image& image, std::uint64_t base = 0) {
  FakeImports imports;
  // A base of 0 stands for the image's preferred base; the imports are a fresh FakeImports whose
  // record is dropped.
  return Map(image.bytes, image.is64 ? Machine::kAmd64 : Machine::kI386, base ? base : image.preferredBase(), imports);
}


TEST(PeImageTest, MapsAWellFormedImageAtItsPreferredBase) {
  for (bool is64 : {false, true}) {
    const Image image({.is64 = is64});
    FakeImports imports;
    // Mapped at the preferred base, so the relocations change nothing and the bytes can be
    // compared with the file.
    const Mapped m = Map(image.bytes, is64 ? Machine::kAmd64 : Machine::kI386, image.preferredBase(), imports);
    ASSERT_EQ(m.error, Error::kOk) << "64-bit: " << is64;
    EXPECT_EQ(m.headers.is64, is64);
    EXPECT_EQ(m.headers.imageBase, image.preferredBase());
    EXPECT_EQ(m.headers.imageSize, kImageSize);
    EXPECT_TRUE(m.headers.IsDll());
    EXPECT_EQ(m.headers.entryPoint, kEntry);
    // Exactly one library load, one name lookup and one ordinal lookup, in the table's order.
    EXPECT_EQ(imports.loaded, std::vector<std::string>{"lib.dll"});
    EXPECT_EQ(imports.names, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(imports.ordinals, std::vector<std::uint16_t>{kImportOrdinal});
    const unsigned w = image.width();
    // In PE32 the thunk is 4 bytes, so the expected address is cut to 32 bits; 0x7777AAAA already
    // fits.
    EXPECT_EQ(is64 ? m.Get<std::uint64_t>(kAddressTable) : m.Get<std::uint32_t>(kAddressTable),
              is64 ? imports.alpha : static_cast<std::uint32_t>(imports.alpha));
    EXPECT_EQ(is64 ? m.Get<std::uint64_t>(kAddressTable + w) : m.Get<std::uint32_t>(kAddressTable + w),
              is64 ? imports.byOrdinal : static_cast<std::uint32_t>(imports.byOrdinal));
    // At the preferred base every byte of every section is as in the file.
    EXPECT_EQ(std::memcmp(m.image.get() + 0x1000, image.bytes.data() + 0x1000, kImageSize - 0x1000 - 0x1000), 0);
    EXPECT_EQ(m.tls, std::vector<std::uint32_t>{kTlsCallback});
  }
}

TEST(PeImageTest, RelocatesEverySiteByTheDistanceMoved) {
  for (bool is64 : {false, true}) {
    const Image image({.is64 = is64});
    // Both moved bases are below the preferred ones, so the delta is negative.
    const std::uint64_t base = is64 ? kMoved64 : kMoved32;
    const Mapped m = Map(image, base);
    ASSERT_EQ(m.error, Error::kOk) << "64-bit: " << is64;
    if (is64) {
      EXPECT_EQ(m.Get<std::uint64_t>(kGlobalPointer), base + kGlobal);
      EXPECT_EQ(m.Get<std::uint64_t>(kTlsArray), base + kTlsCallback);
    } else {
      // Below the preferred base: the delta wraps modulo 2^32.
      EXPECT_EQ(m.Get<std::uint32_t>(kGlobalPointer), base + kGlobal);
      EXPECT_EQ(m.Get<std::uint32_t>(kTlsArray), base + kTlsCallback);
    }
    // The TLS directory's callback address was relocated too, so the
    // callbacks are found at the new base.
    EXPECT_EQ(m.tls, std::vector<std::uint32_t>{kTlsCallback}) << "64-bit: " << is64;
  }
}

TEST(PeImageTest, RelocationSitesCarryIntoTheHighHalfOn64Bit) {
  Image image({.is64 = true});
  // Not an image address: a relocation adds the delta to whatever value the site holds.
  image.Put<std::uint64_t>(kGlobalPointer, 0x1FFFFFFF0);
  // A delta of 0x100000000 only touches the upper half, so a 32-bit add would leave the site
  // unchanged; 0x1FFFFFFF0 plus it is 0x2FFFFFFF0.
  const Mapped m = Map(image, kBase64 + 0x100000000);
  ASSERT_EQ(m.error, Error::kOk);
  EXPECT_EQ(m.Get<std::uint64_t>(kGlobalPointer), 0x2FFFFFFF0u);
}

// The image as it would be with the mutation, and what mapping it must give.
struct Case {
  const char* name;
  std::function<void(Image&)> mutate;
  Error error;
  // only64 runs the case on PE32+ alone, and only32 on PE32 alone.
  bool only64 = false, only32 = false;
};

// Shortens the file; SizeOfImage and the headers still describe the full image.
void Truncate(Image& i, std::size_t size) { i.bytes.resize(size); }

// Each case is applied to a freshly built image and mapped at the moved base for its format, so
// relocation and every directory are exercised; the expected error is the first check that must
// fire.
const Case kCases[] = {
    // Reading the file.
    {"shorter than the DOS header", [](Image& i) { Truncate(i, 63); }, Error::kTooShort},
    {"no MZ", [](Image& i) { i.bytes[0] = 'N'; }, Error::kNoDosSignature},
    {"e_lfanew past the end", [](Image& i) { i.Put<std::uint32_t>(60, kImageSize - 16); }, Error::kHeadersOutsideFile},
    {"e_lfanew that wraps in 32 bits", [](Image& i) { i.Put<std::uint32_t>(60, 0xFFFFFFF0); }, Error::kHeadersOutsideFile},
    {"file ends inside the optional header", [](Image& i) { Truncate(i, kLfanew + 24 + 50); }, Error::kHeadersOutsideFile},
    {"no PE signature", [](Image& i) { i.Put<std::uint32_t>(kLfanew, 0x00004551); }, Error::kNoPeSignature},
    {"another machine",
     [](Image& i) { i.Put<std::uint16_t>(i.fileHeader(), i.is64 ? 0x014C : 0x8664); }, Error::kWrongMachine},
    {"ARM64", [](Image& i) { i.Put<std::uint16_t>(i.fileHeader(), 0xAA64); }, Error::kWrongMachine},
    {"not an executable image", [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 18, kFileDll); },
     Error::kNotExecutable},
    {"unknown optional header magic", [](Image& i) { i.Put<std::uint16_t>(i.optional(), 0x107); },
     Error::kUnknownFormat},
    {"PE32+ magic for a 32-bit machine", [](Image& i) { i.Put<std::uint16_t>(i.optional(), 0x20B); },
     Error::kUnknownFormat, false, true},
    {"PE32 magic for a 64-bit machine", [](Image& i) { i.Put<std::uint16_t>(i.optional(), 0x10B); },
     Error::kUnknownFormat, true},
    {"optional header of one byte", [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 16, 1); },
     Error::kOptionalHeaderTooShort},
    {"optional header without its fixed part",
     [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 16, i.is64 ? 100 : 90); }, Error::kOptionalHeaderTooShort},
    {"16 directories declared, room for 15",
     [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 16, static_cast<std::uint16_t>((i.is64 ? 112 : 96) + 8 * 15)); },
     Error::kOptionalHeaderTooShort},
    {"section table past the end", [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 2, 90); Truncate(i, 0x800); },
     Error::kSectionTableOutsideFile},
    {"97 sections", [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 2, 97); }, Error::kTooManySections},
    {"section alignment 0", [](Image& i) { i.Put<std::uint32_t>(i.optional() + 32, 0); }, Error::kZeroSectionAlignment},
    {"raw data past the end", [](Image& i) { i.Put<std::uint32_t>(i.section(2) + 20, 0x3800); },
     Error::kRawDataOutsideFile},
    {"raw data whose end wraps in 32 bits",
     [](Image& i) {
       // A raw pointer of 0xFFFFF000 plus a raw size of 0x2000 is 0x100001000, which a 32-bit sum
       // would wrap to 0x1000, inside the file.
       i.Put<std::uint32_t>(i.section(2) + 20, 0xFFFFF000);
       i.Put<std::uint32_t>(i.section(2) + 16, 0x2000);
     },
     Error::kRawDataOutsideFile},
    {"huge SizeOfImage", [](Image& i) { i.Put<std::uint32_t>(i.optional() + 56, 0xFFFFF000); }, Error::kImageTooLarge},
    {"section end that wraps in 32 bits",
     [](Image& i) { i.Put<std::uint32_t>(i.section(2) + 8, 0xFFFFF000); }, Error::kImageTooLarge},
    {"nothing to map",
     [](Image& i) {
       // No size, no sections and entry 0: nothing to map at all, with only the directories left.
       i.Put<std::uint32_t>(i.optional() + 56, 0);
       i.Put<std::uint16_t>(i.fileHeader() + 2, 0);
       i.Put<std::uint32_t>(i.optional() + 16, 0);
     },
     Error::kEmptyImage},
    {"headers larger than the image",
     [](Image& i) {
       // SizeOfImage 0x100 is below the 0x1000 SizeOfHeaders; section alignment 0x10 keeps 0x100
       // aligned.
       i.Put<std::uint32_t>(i.optional() + 56, 0x100);
       i.Put<std::uint32_t>(i.optional() + 32, 0x10);
       i.Put<std::uint16_t>(i.fileHeader() + 2, 0);
       i.Put<std::uint32_t>(i.optional() + 16, 0);
       // Cleared so that no directory falls outside a 0x100-byte image before the header check is
       // reached.
       for (unsigned d = 0; d < 16; ++d) i.Put<std::uint64_t>(i.directory(d), 0);
     },
     Error::kHeadersOutsideImage},
    {"entry point outside the image", [](Image& i) { i.Put<std::uint32_t>(i.optional() + 16, kImageSize); },
     Error::kEntryOutsideImage},
    {"export directory past the image",
     [](Image& i) { i.Put<std::uint32_t>(i.directory(kExportDirectory), kImageSize - 0x100); },
     Error::kDirectoryOutsideImage},
    {"import directory whose end wraps in 32 bits",
     [](Image& i) {
       // 0xFFFFFFF0 plus 0x20 wraps to 0x10 in 32 bits.
       i.Put<std::uint32_t>(i.directory(kImportDirectory), 0xFFFFFFF0);
       i.Put<std::uint32_t>(i.directory(kImportDirectory) + 4, 0x20);
     },
     Error::kDirectoryOutsideImage},
    {"relocation directory past the image",
     [](Image& i) { i.Put<std::uint32_t>(i.directory(kRelocationDirectory) + 4, kImageSize); },
     Error::kDirectoryOutsideImage},
    {"TLS directory past the image", [](Image& i) { i.Put<std::uint32_t>(i.directory(kTlsDirectory), kImageSize - 8); },
     Error::kDirectoryOutsideImage},
    {"exception directory past the image",
     [](Image& i) {
       i.Put<std::uint32_t>(i.directory(kExceptionDirectory), 0x3000);
       // 0x3000 plus 0x1001 ends one byte past 0x4000.
       i.Put<std::uint32_t>(i.directory(kExceptionDirectory) + 4, 0x1001);
     },
     Error::kDirectoryOutsideImage},

    // Relocations.
    {"relocation block of size 0", [](Image& i) { i.Put<std::uint32_t>(kRelocations + 4, 0); },
     Error::kRelocationBlockSize},
    {"relocation block of size 7", [](Image& i) { i.Put<std::uint32_t>(kRelocations + 4, 7); },
     Error::kRelocationBlockSize},
    {"relocation block past the directory", [](Image& i) { i.Put<std::uint32_t>(kRelocations + 4, 0x100); },
     Error::kRelocationBlockSize},
    {"block header cut off by the directory's end",
     [](Image& i) { i.Put<std::uint32_t>(i.directory(kRelocationDirectory) + 4, 12 + 4); },
     Error::kRelocationBlockSize},
    {"relocation site past the image",
     [](Image& i) {
       // Page 0x3000 plus offset 0xFFE is 0x3FFE, so a 4- or 8-byte site there runs past 0x4000.
       i.Put<std::uint32_t>(kRelocations, kImageSize - 0x1000);
       i.Put<std::uint16_t>(kRelocations + 8, static_cast<std::uint16_t>((i.is64 ? 0xA000 : 0x3000) | 0xFFE));
     },
     Error::kRelocationSiteOutsideImage},
    {"relocation page far past the image",
     [](Image& i) { i.Put<std::uint32_t>(kRelocations, 0xFFFFF000); }, Error::kRelocationSiteOutsideImage},
    {"unknown relocation type", [](Image& i) { i.Put<std::uint16_t>(kRelocations + 8, 0x5010); },
     Error::kUnknownRelocation},
    {"relocations stripped, yet moved",
     [](Image& i) { i.Put<std::uint16_t>(i.fileHeader() + 18, kFileExecutable | kFileDll | kFileRelocsStripped); },
     Error::kNotRelocatable},

    // Imports.
    {"descriptors run off the image",
     [](Image& i) {
       // One descriptor in the image's last 20 bytes, with a valid name and address table, so the
       // terminating descriptor the walk reads next would lie past the end.
       i.Put<std::uint32_t>(i.directory(kImportDirectory), kImageSize - 20);
       i.Put<std::uint32_t>(i.directory(kImportDirectory) + 4, 20);
       i.Put<std::uint32_t>(kImageSize - 20 + 12, kLibraryName);
       i.Put<std::uint32_t>(kImageSize - 20 + 16, kAddressTable);
     },
     Error::kImportOutsideImage},
    {"library name past the image", [](Image& i) { i.Put<std::uint32_t>(kImports + 12, kImageSize + 4); },
     Error::kImportOutsideImage},
    {"library name not ended inside the image",
     [](Image& i) {
       // Sixteen 'x' bytes up to the image's last byte, with no zero to end the name.
       std::memset(i.bytes.data() + kImageSize - 16, 'x', 16);
       i.Put<std::uint32_t>(kImports + 12, kImageSize - 16);
     },
     Error::kImportOutsideImage},
    {"address table past the image", [](Image& i) { i.Put<std::uint32_t>(kImports + 16, kImageSize - 2); },
     Error::kImportOutsideImage},
    {"lookup table past the image", [](Image& i) { i.Put<std::uint32_t>(kImports, kImageSize - 2); },
     Error::kImportOutsideImage},
    {"hint and name past the image", [](Image& i) { i.PutPointer(kLookup, kImageSize - 1); },
     Error::kImportOutsideImage},
    {"name far past the image", [](Image& i) { i.PutPointer(kLookup, 0x7FFFFFF0); }, Error::kImportOutsideImage},
    // Bit 31 is part of a 64-bit thunk's name address, not the ordinal flag.
    {"bit 31 in a 64-bit thunk", [](Image& i) { i.PutPointer(kLookup + 8, 0x80000000 | kImportOrdinal); },
     Error::kImportOutsideImage, true},
    {"library that does not load", [](Image& i) { i.PutText(kLibraryName, "nix.dll"); }, Error::kLibraryNotLoaded},
    {"function the library lacks", [](Image& i) { i.PutText(kHintName + 2, "Omega"); }, Error::kImportNotFound},
    {"ordinal the library lacks", [](Image& i) { i.PutPointer(kLookup + i.width(), i.ordinalFlag() | 8); },
     Error::kImportNotFound},

    // TLS.
    {"TLS callback array past the image", [](Image& i) { i.PutPointer(kTls + 3 * i.width(), i.preferredBase() + kImageSize); },
     Error::kTlsOutsideImage},
    {"TLS callback array below the image", [](Image& i) { i.PutPointer(kTls + 3 * i.width(), i.preferredBase() - 8); },
     Error::kTlsOutsideImage},
    {"TLS callback array running off the image",
     [](Image& i) {
       // Callbacks that are sound, as moved, up to the image's last byte.
       for (unsigned at = kImageSize - 16; at < kImageSize; at += i.width()) {
         // Callbacks are not relocation sites, so they are written with the moved base; this fills
         // the image's last 16 bytes with no zero entry after them.
         i.PutPointer(at, (i.is64 ? kMoved64 : kMoved32) + kTlsCallback);
       }
       // The array pointer is written at the preferred base because the first relocation block
       // moves it along with the image.
       i.PutPointer(kTls + 3 * i.width(), i.preferredBase() + kImageSize - 16);
     },
     Error::kTlsOutsideImage},
    {"TLS callback outside the image", [](Image& i) { i.PutPointer(kTlsArray, i.preferredBase() + kImageSize); },
     Error::kTlsOutsideImage},
    // Data per thread, which no loader of the tool sets up: whatever the
    // template holds and however long, even empty, and an index alone. The
    // addresses need not lie in the image: they are not followed.
    // One thread variable of the DLL, zero at first, would be the exe's.
    {"TLS template of one zero pointer", [](Image& i) { i.Template(kTlsData, i.width()); }, Error::kStaticTls},
    {"TLS template holding data", [](Image& i) { i.Template(kTlsData, 8); i.bytes[kTlsData + 3] = 7; },
     Error::kStaticTls},
    {"TLS template of a page", [](Image& i) { i.Template(kTlsData - 0x800, kPage); }, Error::kStaticTls},
    {"TLS template empty but placed", [](Image& i) { i.Template(kTlsData, 0); }, Error::kStaticTls},
    {"TLS template past the image", [](Image& i) { i.Template(kImageSize - 4, 8); }, Error::kStaticTls},
    {"TLS zero fill", [](Image& i) { i.Put<std::uint32_t>(kTls + 4 * i.width(), 16); }, Error::kStaticTls},
    {"TLS index", [](Image& i) { i.PutPointer(kTls + 2 * i.width(), i.moved() + kTlsData); }, Error::kStaticTls},
    // What mingw's runtime puts in every DLL: a zero marker pointer as the
    // template and an index.
    {"mingw's TLS markers and index",
     [](Image& i) {
       i.Template(kTlsData, i.width());
       // The index points into .data just past the template spot.
       i.PutPointer(kTls + 2 * i.width(), i.moved() + kTlsData + 0x40);
     },
     Error::kStaticTls},
    {"TLS directory running off the image",
     [](Image& i) {
       // The TLS directory's range, 8 bytes, fits the image, but the 24- or 40-byte structure read
       // from it runs past the end.
       i.Put<std::uint32_t>(i.directory(kTlsDirectory), kImageSize - 8);
       i.Put<std::uint32_t>(i.directory(kTlsDirectory) + 4, 8);
     },
     Error::kTlsOutsideImage},

    // What the format allows, which the loader must accept.
    {"optional header longer than its 16 directories",
     [](Image& i) { i = Image({.is64 = i.is64, .optionalPadding = 24}); }, Error::kOk},
    {"directories past NumberOfRvaAndSizes are not read",
     [](Image& i) {
       // With five directories counted, the relocation and TLS entries lie beyond those read, so
       // the garbage in them is ignored.
       i = Image({.is64 = i.is64, .directoryCount = 5});
       i.Put<std::uint32_t>(i.directory(kRelocationDirectory), 0xFFFFFFF0);
       i.Put<std::uint32_t>(i.directory(kTlsDirectory), 0xFFFFFFF0);
     },
     Error::kOk},
    {"SizeOfImage below the end of the last section", [](Image& i) { i.Put<std::uint32_t>(i.optional() + 56, 0x1000); },
     Error::kOk},
    {"bound address table, names in the lookup table",
     [](Image& i) {
       // A bound address table holds values that are no name RVAs; the names are still read from
       // the lookup table, so the load succeeds.
       i.PutPointer(kAddressTable, 0x12345678);
       i.PutPointer(kAddressTable + i.width(), 0x9ABC);
     },
     Error::kOk},
    {"terminating relocation block of page 0",
     [](Image& i) {
       // Room for a third block header right after the two real blocks, 28 bytes in.
       i.Put<std::uint32_t>(i.directory(kRelocationDirectory) + 4, 12 + 16 + 8);
       // That header has page 0 and size 0 and is taken as the end of the relocations; size 0
       // anywhere else is kRelocationBlockSize.
       i.Put<std::uint32_t>(kRelocations + 12 + 16 + 4, 0);
     },
     Error::kOk},
    {"no TLS callbacks",
     [](Image& i) {
       // With no callback array, the first relocation block's entry would add the delta to a field
       // that is now 0.
       i.PutPointer(kTls + 3 * i.width(), 0);
       // Type 0, absolute, is skipped, so that field stays 0.
       i.Put<std::uint16_t>(kRelocations + 8, 0);  // nothing there to relocate
     },
     Error::kOk},
};

TEST(PeImageTest, EachMalformedImageFailsCleanly) {
  for (const Case& c : kCases) {
    for (bool is64 : {false, true}) {
      // Skips the format a case does not apply to.
      if ((c.only64 && !is64) || (c.only32 && is64)) continue;
      Image image({.is64 = is64});
      c.mutate(image);
      const Mapped m = Map(image, is64 ? kMoved64 : kMoved32);
      EXPECT_EQ(m.error, c.error) << c.name << (is64 ? " (PE32+)" : " (PE32)");
    }
  }
}

TEST(PeImageTest, OnlyTheOriginalLookupTableNamesTheImports) {
  for (bool is64 : {false, true}) {
    Image image({.is64 = is64});
    // A bound table holds addresses, which read as names would be garbage.
    image.PutPointer(kAddressTable, kLibraryName - 2);
    FakeImports imports;
    const Mapped m = Map(image.bytes, is64 ? Machine::kAmd64 : Machine::kI386, image.preferredBase(), imports);
    ASSERT_EQ(m.error, Error::kOk);
    EXPECT_EQ(imports.names, std::vector<std::string>{"Alpha"});
    // Without a lookup table the address table names them.
    image.Put<std::uint32_t>(kImports, 0);
    FakeImports withoutLookup;
    // The error does not matter here: the name that was asked for shows which table was read.
    Map(image.bytes, is64 ? Machine::kAmd64 : Machine::kI386, image.preferredBase(), withoutLookup);
    EXPECT_EQ(withoutLookup.names, std::vector<std::string>{"lib.dll"});
  }
}

// Names up to 4 KiB are names; a longer run of bytes is a broken image, as
// is a table of more imports than any library has.
TEST(PeImageTest, ImportsHaveBounds) {
  for (std::uint32_t length : {4000u, 5000u}) {
    // The fourth section runs from 0x4000 to 0x6000, so the name can extend past the first four
    // pages.
    Image image({.extraData = 0x2000});
    std::memset(image.bytes.data() + kImageSize, 'x', length);
    // The hint takes 0x3FFE and 0x3FFF, so the name starts at 0x4000, with the run of 'x' bytes
    // followed by zeros.
    image.PutPointer(kLookup, kImageSize - 2);
    FakeImports imports;
    const Mapped m = Map(image.bytes, Machine::kI386, kBase32, imports);
    if (length < kMaxNameLength) {
      // A 4000-byte name is read whole and asked for; FakeImports knows no such name, so the walk
      // stops at this first import.
      EXPECT_EQ(m.error, Error::kImportNotFound);
      ASSERT_EQ(imports.names.size(), 1u);
      EXPECT_EQ(imports.names[0].size(), length);
    } else {
      EXPECT_EQ(m.error, Error::kImportOutsideImage);
    }
  }
  // One 4-byte PE32 thunk per entry plus the zero terminator; the address table follows directly
  // after.
  const std::uint32_t entries = kMaxImports, tableSize = (entries + 1) * 4;
  Image image({.extraData = 2 * tableSize});
  // Every thunk names "Alpha", which resolves, so only the count can stop the walk.
  for (std::uint32_t i = 0; i < entries; ++i) image.PutPointer(kImageSize + 4 * i, kHintName);
  image.Put<std::uint32_t>(kImports, kImageSize);              // the lookup table
  image.Put<std::uint32_t>(kImports + 16, kImageSize + tableSize);  // the address table
  FakeImports imports;
  EXPECT_EQ(Map(image.bytes, Machine::kI386, kBase32, imports).error, Error::kTooManyImports);
  EXPECT_EQ(imports.names.size(), kMaxImports - 1);  // one for the library
}

TEST(PeImageTest, AFailingLibraryStopsTheWalkAtOnce) {
  Image image;
  // The default image is PE32, so it is mapped as i386 at its preferred base.
  FakeImports imports;
  imports.libraryLoads = false;
  const Mapped m = Map(image.bytes, Machine::kI386, kBase32, imports);
  EXPECT_EQ(m.error, Error::kLibraryNotLoaded);
  // The walk stops at the library, before any function in it is looked up.
  EXPECT_TRUE(imports.names.empty());
}

TEST(PeImageTest, FindsExportsByNameAndOrdinal) {
  // A name made only of decimal digits with no leading zero or sign is taken as an ordinal
  // relative to the base; any other string is a name, compared byte for byte.
  struct ExportCase {
    std::string_view name;
    std::uint32_t rva;
  } cases[] = {
      {"Add", kAdd},
      {"Multiply", kMultiply},  // its name does not follow the one before it
      {"add", 0},               // case-sensitive
      {"Ad", 0},
      {"Addx", 0},
      {"", 0},
      {std::string_view("Add\0", 4), 0},  // no export name holds a zero byte
      {"Forwarded", 0},         // forwarded to OTHER.Function: no address in this image
      {"1", kAdd},              // ordinal base 1
      {"2", kMultiply},
      {"3", kSecret},           // exported by ordinal only
      {"4", 0},                 // the forwarder
      {"5", 0},
      {"0", 0},
      {"-1", 0},
      {"01", 0},                // names, not ordinals
      {"+1", 0},
      {"99999999999999999999", 0},
  };
  for (bool is64 : {false, true}) {
    const Mapped m = Map(Image({.is64 = is64}));
    ASSERT_EQ(m.error, Error::kOk);
    // Each name is checked in both formats and must give the RVA, or 0 when nothing is found.
    for (const auto& c : cases) EXPECT_EQ(FindExport(m.view(), m.headers, c.name), c.rva) << "name: " << c.name;
  }
}

TEST(PeImageTest, ExportTablesOutsideTheImageFindNothing) {
  // Each mutation still maps without error, since only FindExport reads these tables, and it must
  // then find nothing rather than read outside the image.
  struct ExportCase {
    const char* what;
    std::function<void(Image&)> mutate;
    const char* name;  // found in the well-formed image
  } cases[] = {
      {"function table past the image", [](Image& i) { i.Put<std::uint32_t>(kExports + 20, 0x10000); }, "1"},
      {"function table far past the image", [](Image& i) { i.Put<std::uint32_t>(kExports + 28, 0xFFFFFFF0); }, "Add"},
      {"name table past the image", [](Image& i) { i.Put<std::uint32_t>(kExports + 24, 0x1000); }, "Multiply"},
      {"ordinal table past the image", [](Image& i) { i.Put<std::uint32_t>(kExports + 36, kImageSize - 2); }, "Add"},
      {"name past the image", [](Image& i) { i.Put<std::uint32_t>(kNames, kImageSize); }, "Add"},
      {"name not ended inside the image",
       [](Image& i) {
         // "AAA" fills the image's last three bytes with no zero after it.
         std::memset(i.bytes.data() + kImageSize - 3, 'A', 3);
         i.Put<std::uint32_t>(kNames, kImageSize - 3);
       },
       "AAA"},
      {"name's index past the function table", [](Image& i) { i.Put<std::uint16_t>(kNameOrdinals, 4); }, "Add"},
      {"function past the image", [](Image& i) { i.Put<std::uint32_t>(kFunctions, kImageSize); }, "Add"},
      {"export directory cut off by the image",
       [](Image& i) {
         i.Put<std::uint32_t>(i.directory(kExportDirectory), kImageSize - 20);
         i.Put<std::uint32_t>(i.directory(kExportDirectory) + 4, 20);
       },
       "Add"},
      {"empty export directory", [](Image& i) { i.Put<std::uint32_t>(i.directory(kExportDirectory) + 4, 0); }, "Add"},
  };
  for (const auto& c : cases) {
    Image image;
    c.mutate(image);
    const Mapped m = Map(image);
    // Mapping does not read the export tables, so a broken one never fails the load.
    ASSERT_EQ(m.error, Error::kOk) << c.what;
    EXPECT_EQ(FindExport(m.view(), m.headers, c.name), 0u) << c.what;
  }
}

TEST(PeImageTest, PagesGetTheAccessTheirSectionsAskFor) {
  const Mapped m = Map(Image());
  ASSERT_EQ(m.error, Error::kOk);
  // With 0x1000-byte pages: one run for the headers and one for each section, each rounded up to a
  // whole page although VirtualSize is only 0x800.
  const std::vector<PageRun> runs = PageProtections(m.headers, 0x1000);
  ASSERT_EQ(runs.size(), 4u);
  auto expect = [&](std::size_t i, std::uint64_t rva, std::uint64_t size, bool write, bool execute) {
    EXPECT_EQ(runs[i].rva, rva) << "run " << i;
    EXPECT_EQ(runs[i].size, size) << "run " << i;
    EXPECT_EQ(runs[i].write, write) << "run " << i;
    EXPECT_EQ(runs[i].execute, execute) << "run " << i;
  };
  expect(0, 0, 0x1000, false, false);      // headers
  expect(1, 0x1000, 0x1000, false, true);  // .text
  expect(2, 0x2000, 0x1000, false, false); // .rdata
  expect(3, 0x3000, 0x1000, true, false);  // .data
}

TEST(PeImageTest, APageSectionsShareGetsWhatEachAsks) {
  Image image;
  // Sections on 512-byte boundaries: .text and .rdata share the first page
  // after the headers, .data has the next one.
  image.Put<std::uint32_t>(image.optional() + 32, 0x200);
  // RVAs 0x1000, 0x1800 and 0x2000, each 0x200 bytes; the raw data stays at file offsets 0x1000,
  // 0x2000 and 0x3000.
  const std::uint32_t starts[] = {0x1000, 0x1800, 0x2000};
  for (unsigned i = 0; i < 3; ++i) {
    image.Put<std::uint32_t>(image.section(i) + 12, starts[i]);
    image.Put<std::uint32_t>(image.section(i) + 8, 0x200);
    image.Put<std::uint32_t>(image.section(i) + 16, 0x200);
  }
  // The image now ends at 0x3000, the page after .data starts.
  image.Put<std::uint32_t>(image.optional() + 56, 0x3000);
  // The directories' RVAs no longer fit this layout, so all of them are cleared.
  for (unsigned d = 0; d < 16; ++d) image.Put<std::uint64_t>(image.directory(d), 0);
  const Mapped m = Map(image);
  ASSERT_EQ(m.error, Error::kOk);
  const std::vector<PageRun> runs = PageProtections(m.headers, 0x1000);
  ASSERT_EQ(runs.size(), 3u);
  // The page holding .text and .rdata gets the union of what both ask: execute from .text, and no
  // write, since neither asks for it.
  EXPECT_TRUE(runs[1].execute && !runs[1].write);  // .text with .rdata: still executable
  EXPECT_EQ(runs[1].rva, 0x1000u);
  EXPECT_TRUE(runs[2].write && !runs[2].execute);
  EXPECT_FALSE(runs[0].write || runs[0].execute);
}

// The project's own DLLs, kept as fuzz seeds: real linker output.
TEST(PeImageTest, MapsTheProjectsOwnDlls) {
  struct DllCase {
    const char* file;
    Machine machine;
  } cases[] = {{"yzskin-x86_64.dll", Machine::kAmd64}, {"yzskin-i686.dll", Machine::kI386}};
  for (const auto& c : cases) {
    std::ifstream in(std::string(YZ_SOURCE_DIR) + "/fuzz/corpus/pe_image_fuzz/" + c.file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << c.file;
    Headers headers;
    ASSERT_EQ(ReadHeaders(bytes, c.machine, headers), Error::kOk) << c.file;
    auto image = std::make_unique<std::uint8_t[]>(headers.imageSize);
    std::vector<std::uint32_t> tls;
    int library = 0;
    std::vector<std::string> libraries;
    // Every library loads as the same handle and every import resolves to 0x1234, so no import
    // fails.
    const ImportCallbacks any = {.load = [&](const char* name) -> void* {
                                   libraries.emplace_back(name);
                                   return &library;
                                 },
                                 .byName = [](void*, const char*) -> std::uint64_t { return 0x1234; },
                                 .byOrdinal = [](void*, std::uint16_t) -> std::uint64_t { return 0x1234; }};
    const std::span<std::uint8_t> view(image.get(), headers.imageSize);
    // Mapped 0x10000 above the preferred base, so the real relocations are applied.
    ASSERT_EQ(MapImage(bytes, headers, view, headers.imageBase + 0x10000, any, tls), Error::kOk) << c.file;
    // The runtime's callback, in a TLS directory of callbacks alone.
    EXPECT_EQ(tls.size(), 1u) << c.file;
    // These names must be found, and the lowercase one must not, since names are compared
    // case-sensitively.
    EXPECT_NE(FindExport(view, headers, "SkinH_AttachRes"), 0u) << c.file;
    EXPECT_NE(FindExport(view, headers, "SkinH_AdjustAero"), 0u) << c.file;
    EXPECT_NE(FindExport(view, headers, "SkinH_SetAero"), 0u) << c.file;
    EXPECT_EQ(FindExport(view, headers, "skinh_attachres"), 0u) << c.file;
    EXPECT_FALSE(libraries.empty()) << c.file;
  }
}

TEST(PeImageTest, WrongBufferSizeIsRefused) {
  const Image image;
  Headers headers;
  ASSERT_EQ(ReadHeaders(image.bytes, Machine::kI386, headers), Error::kOk);
  // One byte short of SizeOfImage.
  std::vector<std::uint8_t> small(headers.imageSize - 1);
  std::vector<std::uint32_t> tls;
  FakeImports imports;
  EXPECT_EQ(MapImage(image.bytes, headers, small, kBase32, imports.Callbacks(), tls), Error::kWrongBufferSize);
}

}  // namespace
}  // namespace yz::pe
