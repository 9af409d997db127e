// A DLL mapped from bytes in memory rather than from a file: the tool
// carries its skin library in its resources and never writes it to disk.
// The checks on the image are the portable core's (pe/pe_image.h); this adds
// the memory, the imported libraries, the page protections, the exception
// table, the TLS callbacks and the entry point.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "pe/pe_image.h"

namespace yz {

class InMemoryLibrary {
 public:
  InMemoryLibrary() = default;
  // Leaves a mapped image mapped: the skin library draws the windows until
  // the process ends, after its owner is gone.
  ~InMemoryLibrary() = default;
  InMemoryLibrary(const InMemoryLibrary&) = delete;
  InMemoryLibrary& operator=(const InMemoryLibrary&) = delete;

  // Maps the image, unloading the one held first. True when an image is
  // mapped afterwards; a malformed image, one for another machine, a missing
  // import or an entry point that fails leave none, with everything released.
  bool LoadFromBytes(std::string_view bytes);
  // Detaches and releases the image and the libraries it loaded. True when
  // no image is held afterwards.
  bool Unload();
  // The address of an export, by name or by the decimal text of its
  // ordinal; 0 when there is none, or it is forwarded to another DLL.
  std::uintptr_t FindExport(std::string_view name) const;
  // Base + AddressOfEntryPoint of the mapped image, 0 without one.
  std::uintptr_t EntryAddress() const;
  std::uintptr_t ModuleBase() const { return base_; }

 private:
  // Runs the TLS callbacks and the entry point with the reason, as the
  // system loader does for a DLL; false when the entry point fails.
  bool Notify(DWORD reason) const;
  void Release();

  std::uintptr_t base_ = 0;
  pe::Headers headers_;
  std::vector<std::uint32_t> tlsCallbacks_;
  std::vector<HMODULE> libraries_;  // loaded for the imports, freed on unload
  bool functionTable_ = false;      // the exception table is registered
};

}  // namespace yz
