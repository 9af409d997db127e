// The in-memory loader under Wine, on DLLs the project builds for it
// (tests/pe/dlls): exports by name and ordinal, relocation, imports, the
// entry point and TLS callbacks, failures that release everything, page
// protections and, on 64-bit, a C++ exception inside the library.
#include "pe/in_memory_library_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "pe/pe_image.h"

namespace yz {
namespace {

// Builds the path from RunDirectory, a backslash, the name and ".dll", so "mapped_library" reads
// mapped_library.dll from that directory; callers assert the bytes are non-empty before loading
// them.
std::string Dll(const char* name) { return ReadWholeFile(RunDirectory() + "\\" + name + ".dll"); }

// What the library's TLS callback and entry point recorded (mapped_library.cpp).
std::string Events() {
  char events[4096];
  // GetEnvironmentVariableA returns 0 when the variable is unset and the size it needs when the
  // buffer is too small, so an unset variable and a record list of 4096 characters or more both
  // come back as an empty string.
  const DWORD length = GetEnvironmentVariableA("YZ_MAPPED_EVENTS", events, sizeof events);
  return length < sizeof events ? std::string(events, length) : std::string();
}

std::string Event(const char* who, int reason, std::uintptr_t instance) {
  char event[64];
  // Formats a record as the library's Record writes it: the reason in decimal and the instance in
  // lowercase hex with no prefix or leading zeros. A module at 0x180000000 attaching gives "tls 1
  // 180000000;". Reasons 0 and 1 are single digits, so Record's reason % 10 matches %d for them.
  std::snprintf(event, sizeof event, "%s %d %llx;", who, reason, static_cast<unsigned long long>(instance));
  return event;
}


// Reason 1 is DLL_PROCESS_ATTACH and 0 is DLL_PROCESS_DETACH, and in both directions the TLS
// callback's record comes before the entry point's.
std::string Attached(std::uintptr_t base) { return Event("tls", 1, base) + Event("entry", 1, base); }
std::string Detached(std::uintptr_t base) { return Event("tls", 0, base) + Event("entry", 0, base); }

template <typename F>
F Function(const InMemoryLibrary& library, std::string_view name) {
  // FindExport gives an address as an integer, 0 when nothing matches, so the cast yields a null
  // function pointer that the callers' ASSERT_TRUE stops before any call.
  return reinterpret_cast<F>(library.FindExport(name));
}

pe::Headers HeadersOf(const std::string& bytes) {
  pe::Headers headers;
  // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
  // returning void; on failure the headers are returned as default-constructed.
  EXPECT_EQ(pe::ReadHeaders(bytes, pe::kProcessMachine, headers), pe::Error::kOk);
  return headers;
}

MEMORY_BASIC_INFORMATION Memory(std::uintptr_t address) {
  // Zero-initialised so that a failed VirtualQuery leaves State at 0, which is not MEM_FREE, and
  // the freed-memory checks then fail rather than pass.
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info);
  return info;
}

class InMemoryLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole test process, so records from an earlier test would
    // still be there; passing null deletes the variable, and Events then returns an empty string.
    SetEnvironmentVariableA("YZ_MAPPED_EVENTS", nullptr);
    ASSERT_FALSE(bytes_.empty());
  }
  // gtest builds a new fixture for each test, so every test reads the DLL afresh; tests that need
  // another build read it through Dll themselves.
  const std::string bytes_ = Dll("mapped_library");
};

TEST_F(InMemoryLibraryTest, FindsExportsByNameAndByOrdinal) {
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  auto add = Function<int (*)(int, int)>(library, "Add");
  ASSERT_TRUE(add);
  EXPECT_EQ(add(2, 3), 5);
  // Export names are matched case-sensitively.
  EXPECT_EQ(library.FindExport("add"), 0u);
  // Exported by ordinal 7 only.
  auto secret = Function<int (*)()>(library, "7");
  ASSERT_TRUE(secret);
  EXPECT_EQ(secret(), 7007);
  EXPECT_EQ(library.FindExport("Secret"), 0u);
  // A leading zero makes it a name rather than ordinal 7, and no export has that name.
  EXPECT_EQ(library.FindExport("07"), 0u);
  // Forwarded to kernel32: no address inside this image to call.
  EXPECT_EQ(library.FindExport("Forwarded"), 0u);
  // Its kernel32 import is resolved.
  auto processId = Function<DWORD (*)()>(library, "CurrentProcessId");
  ASSERT_TRUE(processId);
  EXPECT_EQ(processId(), GetCurrentProcessId());
  // AddressOfEntryPoint is an RVA, so the entry address is the module base plus it; for this DLL
  // it is RecordingEntry, the function it was linked with as its entry.
  EXPECT_EQ(library.EntryAddress(), library.ModuleBase() + HeadersOf(bytes_).entryPoint);
  EXPECT_TRUE(library.Unload());
  // After Unload the base is 0 and exports that were found before are no longer found.
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_EQ(library.FindExport("Add"), 0u);
}

// Two copies: the second cannot have the preferred base, and its global
// pointer, a relocation site, points into its own image.
TEST_F(InMemoryLibraryTest, RelocatesAGlobalPointerInACopyAwayFromItsBase) {
  InMemoryLibrary first, second;
  ASSERT_TRUE(first.LoadFromBytes(bytes_));
  ASSERT_TRUE(second.LoadFromBytes(bytes_));
  const pe::Headers headers = HeadersOf(bytes_);
  // Both copies are alive at once, so at most one can sit at the preferred base; only the second
  // is required to be elsewhere.
  EXPECT_NE(second.ModuleBase(), headers.imageBase);
  for (const InMemoryLibrary* library : {&first, &second}) {
    auto pointer = Function<int* (*)()>(*library, "GlobalPointer");
    auto address = Function<int* (*)()>(*library, "ValueAddress");
    ASSERT_TRUE(pointer && address);
    EXPECT_EQ(pointer(), address());
    EXPECT_EQ(*pointer(), 42);
    const auto at = reinterpret_cast<std::uintptr_t>(address());
    // Strictly above the base, because the headers fill the image's first bytes and the value
    // lives in a section after them.
    EXPECT_TRUE(at > library->ModuleBase() && at < library->ModuleBase() + headers.imageSize);
  }
  EXPECT_TRUE(first.Unload());
  EXPECT_TRUE(second.Unload());
}

TEST_F(InMemoryLibraryTest, TlsCallbacksAndTheEntryPointGetTheReasonAndTheModuleBase) {
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  const std::uintptr_t base = library.ModuleBase();
  EXPECT_EQ(Events(), Attached(base));
  ASSERT_TRUE(library.Unload());
  EXPECT_EQ(Events(), Attached(base) + Detached(base));
  // Nothing held: no second detach.
  EXPECT_TRUE(library.Unload());
  EXPECT_EQ(Events(), Attached(base) + Detached(base));
  // The reservation at the old base has been released entirely.
  EXPECT_EQ(Memory(base).State, static_cast<DWORD>(MEM_FREE));
}

TEST_F(InMemoryLibraryTest, LoadingAgainUnloadsTheImageHeldFirst) {
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  const std::uintptr_t first = library.ModuleBase();
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  const std::uintptr_t second = library.ModuleBase();
  // A second LoadFromBytes detaches and frees the first image before attaching the new one, so the
  // first copy's detach records fall between the two attaches.
  EXPECT_EQ(Events(), Attached(first) + Detached(first) + Attached(second));
  library.Unload();
}

TEST_F(InMemoryLibraryTest, SectionsGetTheProtectionsTheyAskFor) {
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  auto address = Function<int* (*)()>(library, "ValueAddress");
  auto greeting = Function<const char* (*)()>(library, "Greeting");
  ASSERT_TRUE(address && greeting);
  // Headers read-only, .text execute-read, .data read-write, and the string literal in read-only
  // data.
  EXPECT_EQ(Memory(library.ModuleBase()).Protect, static_cast<DWORD>(PAGE_READONLY));  // headers
  EXPECT_EQ(Memory(library.FindExport("Add")).Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(Memory(reinterpret_cast<std::uintptr_t>(address())).Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(Memory(reinterpret_cast<std::uintptr_t>(greeting())).Protect, static_cast<DWORD>(PAGE_READONLY));
  EXPECT_STREQ(greeting(), "read-only data");
  library.Unload();
}

TEST_F(InMemoryLibraryTest, ImportedLibrariesAreFreedOnUnload) {
  // Precondition: version.dll must not already be loaded in this process, or the two checks after
  // the load would show nothing.
  ASSERT_EQ(GetModuleHandleA("version.dll"), nullptr);
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  EXPECT_NE(GetModuleHandleA("version.dll"), nullptr);
  library.Unload();
  EXPECT_EQ(GetModuleHandleA("version.dll"), nullptr);
}

// The entry point refuses: it is told to detach, and the block is released.
TEST_F(InMemoryLibraryTest, AFailingEntryPointFailsTheLoadAndReleasesTheMemory) {
  InMemoryLibrary library;
  EXPECT_FALSE(library.LoadFromBytes(Dll("mapped_library_failing")));
  EXPECT_EQ(library.ModuleBase(), 0u);
  const std::string events = Events();
  unsigned long long base = 0;
  // ModuleBase is 0 after a failed load, so the base the image was mapped at is read back from the
  // first record.
  ASSERT_EQ(std::sscanf(events.c_str(), "tls 1 %llx;", &base), 1) << events;
  // The refused attach is still followed by a detach to both the TLS callback and the entry point
  // before the memory goes.
  EXPECT_EQ(events, Attached(base) + Detached(base));
  EXPECT_EQ(Memory(base).State, static_cast<DWORD>(MEM_FREE));
  EXPECT_EQ(GetModuleHandleA("version.dll"), nullptr);
}

TEST_F(InMemoryLibraryTest, AMissingImportFailsTheLoadAndReleasesEverything) {
  // Two builds whose imports cannot be resolved, one by function and one by library, each of which
  // must be refused.
  for (const char* name : {"mapped_library_missing_function", "mapped_library_missing_library"}) {
    const std::string bytes = Dll(name);
    ASSERT_FALSE(bytes.empty()) << name;
    InMemoryLibrary library;
    EXPECT_FALSE(library.LoadFromBytes(bytes)) << name;
    EXPECT_EQ(library.ModuleBase(), 0u) << name;
    // The imports fail before any TLS callback or entry point is called, so nothing is recorded.
    EXPECT_EQ(Events(), "") << name;  // never attached
    // Nothing is left mapped at the image's preferred base.
    EXPECT_EQ(Memory(static_cast<std::uintptr_t>(HeadersOf(bytes).imageBase)).State, static_cast<DWORD>(MEM_FREE))
        << name;
    EXPECT_EQ(GetModuleHandleA("version.dll"), nullptr) << name;
  }
}

TEST_F(InMemoryLibraryTest, BytesThatAreNoImageForThisProcessMapNothing) {
  std::string otherMachine = bytes_;
  const pe::Headers headers = HeadersOf(bytes_);
  // Offset 60 holds e_lfanew; the 16-bit machine field follows the 4-byte PE signature, and
  // flipping its low bit turns 0x8664 into 0x8665, or 0x014C into 0x014D.
  const std::uint32_t lfanew = *reinterpret_cast<const std::uint32_t*>(bytes_.data() + 60);
  otherMachine[lfanew + 4] ^= 0x01;  // a machine this process is not
  // Three inputs: a string with the MZ signature and nothing more, the real DLL cut to its first
  // 1000 bytes, and the DLL with its machine changed.
  for (const std::string& bytes : {std::string("MZ not an image"), bytes_.substr(0, 1000), otherMachine}) {
    InMemoryLibrary library;
    EXPECT_FALSE(library.LoadFromBytes(bytes));
    EXPECT_EQ(library.ModuleBase(), 0u);
    EXPECT_EQ(library.EntryAddress(), 0u);
  }
  // None of the three left anything mapped at the preferred base.
  EXPECT_EQ(Memory(static_cast<std::uintptr_t>(headers.imageBase)).State, static_cast<DWORD>(MEM_FREE));
}

#ifdef _WIN64
// Without its exception table registered, the unwinder finds no handler in
// the mapped code and the process ends.
TEST_F(InMemoryLibraryTest, AnExceptionThrownInsideIsCaughtInside) {
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(bytes_));
  auto throwAndCatch = Function<int (*)(int)>(library, "ThrowAndCatch");
  ASSERT_TRUE(throwAndCatch);
  EXPECT_EQ(throwAndCatch(1), 13);  // strlen("thrown inside")
  EXPECT_EQ(throwAndCatch(0), 0);
  // The table goes with the image: the unwinder must not read freed memory.
  const auto code = static_cast<DWORD64>(library.FindExport("Add"));
  DWORD64 imageBase = 0;
  // RtlLookupFunctionEntry finds the function-table entry that covers the address and reports the
  // base of the image it belongs to, which must be this copy's base.
  EXPECT_NE(RtlLookupFunctionEntry(code, &imageBase, nullptr), nullptr);
  EXPECT_EQ(imageBase, library.ModuleBase());
  library.Unload();
  // After Unload no table covers the same address any more.
  EXPECT_EQ(RtlLookupFunctionEntry(code, &imageBase, nullptr), nullptr);
}
#endif

}  // namespace
}  // namespace yz
