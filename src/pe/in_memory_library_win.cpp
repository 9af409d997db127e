/*
 * Loads a DLL image held in memory and runs it the way the system loader would. LoadFromBytes
 * checks the headers with the portable pe core and allocates the image, at its preferred base when
 * that range is free. MapImage then lays it out, relocates it and binds it through callbacks that
 * load real libraries. After that come the page protections, the x64 unwind table and process
 * attach through Notify. Release undoes all of this and is the cleanup for every failure after
 * allocation; Unload sends detach before calling it. A nonzero base_ marks that an image is held.
 */
#include "pe/in_memory_library_win.h"

#include <utility>

namespace yz {
namespace {

using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
using TlsCallback = void(NTAPI*)(PVOID, DWORD, PVOID);

// A run with neither flag becomes read-only, which is what the header pages and the gaps between
// sections get.
DWORD Protection(const pe::PageRun& run) {
  if (run.execute) return run.write ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ;
  return run.write ? PAGE_READWRITE : PAGE_READONLY;
}

// VirtualProtect acts on whole pages, so the runs must be cut at the system's page size.
std::uint32_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

bool InMemoryLibrary::LoadFromBytes(std::string_view bytes) {
  // Unload returns true whenever it returns, so a held image is always detached and released
  // before the new bytes are even parsed.
  if (base_ && !Unload()) return false;
  pe::Headers headers;
  // The headers are parsed into a local first: on a header error nothing is allocated and the
  // members stay as Release left them.
  if (pe::ReadHeaders(bytes, pe::kProcessMachine, headers) != pe::Error::kOk) return false;

  const auto size = static_cast<SIZE_T>(headers.imageSize);
  // At the preferred base Relocate's delta is zero, so an image with stripped relocations still
  // loads; if that range is taken, any address is used and MapImage relocates.
  void* block = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(headers.imageBase)), size,
                             MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block) block = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block) return false;
  // base_ is set before MapImage so that Release can free the block if mapping fails.
  base_ = reinterpret_cast<std::uintptr_t>(block);
  headers_ = std::move(headers);

  const pe::ImportCallbacks imports = {
      .load = [this](const char* name) -> void* {
        HMODULE library = LoadLibraryA(name);
        if (library) libraries_.push_back(library);
        return library;
      },
      .byName = [](void* library, const char* name) -> std::uint64_t {
        return reinterpret_cast<std::uintptr_t>(GetProcAddress(static_cast<HMODULE>(library), name));
      },
      .byOrdinal = [](void* library, std::uint16_t ordinal) -> std::uint64_t {
        // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, which
        // GetProcAddress takes as a lookup by ordinal.
        const FARPROC function = GetProcAddress(static_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal));
        return reinterpret_cast<std::uintptr_t>(function);
      }};
  // The block is still read-write, so MapImage can write the sections, relocations and thunks
  // before the protections are narrowed.
  const std::span<std::uint8_t> image(static_cast<std::uint8_t*>(block), size);
  if (pe::MapImage(bytes, headers_, image, base_, imports, tlsCallbacks_) != pe::Error::kOk) {
    Release();
    return false;
  }

  // Code executable and not writable, read-only data read-only, the headers
  // read-only: a stray write into the library faults where it happens.
  for (const pe::PageRun& run : pe::PageProtections(headers_, PageSize())) {
    DWORD old;
    if (!VirtualProtect(reinterpret_cast<void*>(base_ + run.rva), static_cast<SIZE_T>(run.size), Protection(run),
                        &old)) {
      Release();
      return false;
    }
  }
  // Code was written through data accesses, so the instruction cache is flushed before anything in
  // the image runs.
  FlushInstructionCache(GetCurrentProcess(), block, size);

#ifdef _WIN64
  // Unwinding, and so a C++ exception, finds a function's unwind data only
  // through a registered table; without it an exception thrown inside the
  // library ends the process even when the library catches it.
  const pe::DataDirectory exceptions = headers_.directories[pe::kExceptionDirectory];
  // A table is registered only when it holds at least one entry; functionTable_ records success,
  // so Release deletes only a table that was added.
  if (exceptions.size >= sizeof(RUNTIME_FUNCTION)) {
    functionTable_ =
        RtlAddFunctionTable(reinterpret_cast<PRUNTIME_FUNCTION>(base_ + exceptions.rva),
                            static_cast<DWORD>(exceptions.size / sizeof(RUNTIME_FUNCTION)), base_) != FALSE;
  }
#endif

  // Notify runs the TLS callbacks before the entry point; for an image that is not a DLL it calls
  // nothing and reports success.
  if (!Notify(DLL_PROCESS_ATTACH)) {
    // As the system loader does: the library that refused is told it goes.
    Notify(DLL_PROCESS_DETACH);
    Release();
    return false;
  }
  return true;
}

bool InMemoryLibrary::Unload() {
  if (!base_) return true;
  // Whatever the entry point answers to detach, the image is released.
  Notify(DLL_PROCESS_DETACH);
  Release();
  return true;
}

std::uintptr_t InMemoryLibrary::FindExport(std::string_view name) const {
  if (!base_) return 0;
  const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(base_),
                                            static_cast<size_t>(headers_.imageSize));
  const std::uint32_t rva = pe::FindExport(image, headers_, name);
  return rva ? base_ + rva : 0;
}

std::uintptr_t InMemoryLibrary::EntryAddress() const { return base_ ? base_ + headers_.entryPoint : 0; }

bool InMemoryLibrary::Notify(DWORD reason) const {
  // An exe mapped this way gets no callbacks and no entry call; its entry stays reachable through
  // EntryAddress.
  if (!headers_.IsDll()) return true;
  auto* instance = reinterpret_cast<HINSTANCE>(base_);
  // ReadTlsCallbacks stored RVAs, so base_ is added at call time; the callbacks run in array
  // order.
  for (std::uint32_t callback : tlsCallbacks_) {
    reinterpret_cast<TlsCallback>(base_ + callback)(instance, reason, nullptr);
  }
  // A DLL without an entry point counts as attached once its callbacks have run.
  if (headers_.entryPoint == 0) return true;
  return reinterpret_cast<Entry>(base_ + headers_.entryPoint)(instance, reason, nullptr) != FALSE;
}

void InMemoryLibrary::Release() {
#ifdef _WIN64
  if (functionTable_) {
    const pe::DataDirectory exceptions = headers_.directories[pe::kExceptionDirectory];
    // The address is recomputed from headers_, so this must run before headers_ is cleared below.
    RtlDeleteFunctionTable(reinterpret_cast<PRUNTIME_FUNCTION>(base_ + exceptions.rva));
  }
#endif
  functionTable_ = false;
  VirtualFree(reinterpret_cast<void*>(base_), 0, MEM_RELEASE);
  // The image goes before the libraries it imports from, and these are freed newest first, the
  // reverse of their loading.
  for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it) FreeLibrary(*it);
  libraries_.clear();
  tlsCallbacks_.clear();
  headers_ = {};
  base_ = 0;
}

}  // namespace yz
