// The TLS directory of every DLL the in-memory loader maps, linked into each
// by cmake/mapped-dll.cmake in place of the runtime's own (tlssup.o).
//
// The loader sets up no data per thread: no slot, no copy of a template. The
// runtime's directory declares both, a template (its two zero markers) and
// an index that the system's loader fills with the DLL's slot; in a mapped
// image the index stays 0, the exe's slot, so a thread variable of the DLL
// would be the exe's. The loader refuses an image that declares either
// (pe_image.h). This directory declares only the callbacks the linker
// gathers between .CRT$XLA and .CRT$XLZ, which the loader runs.
//
// Defining __dyn_tls_init_callback (which the DLL start-up code reads) and
// _tls_used (which the linker makes the TLS directory) keeps tlssup.o out of
// the link. A DLL whose code uses a thread variable the system's way asks
// for _tls_index, which brings tlssup.o back, and fails to link: both define
// _tls_used. (The compilers here keep thread variables in the heap instead,
// through libgcc's emulation.)
#include <windows.h>

// The runtime's bookkeeping of thread-key destructors (tlsthrd.c): made at
// process attach, run at detach. Not __stdcall.
extern "C" BOOL __mingw_TLScallback(HANDLE dll, DWORD reason, LPVOID reserved);

namespace {

// What the runtime's two callbacks do for a DLL without thread variables:
// everything but a thread's attach goes to the bookkeeping.
void NTAPI RuntimeCallback(PVOID dll, DWORD reason, PVOID reserved) {
  if (reason != DLL_THREAD_ATTACH) __mingw_TLScallback(dll, reason, reserved);
}

}  // namespace

extern "C" {

// The callback array: the pointers between these two markers, in the order
// of their sections' names.
__attribute__((section(".CRT$XLA"))) PIMAGE_TLS_CALLBACK __xl_a = nullptr;
__attribute__((section(".CRT$XLC"), used)) PIMAGE_TLS_CALLBACK yzRuntimeTlsCallback = RuntimeCallback;
__attribute__((section(".CRT$XLZ"))) PIMAGE_TLS_CALLBACK __xl_z = nullptr;

// No thread variables to initialise for a thread already running.
extern const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = nullptr;

// No template, no zero fill, no index: the callbacks alone.
extern const IMAGE_TLS_DIRECTORY _tls_used = {
    .StartAddressOfRawData = 0,
    .EndAddressOfRawData = 0,
    .AddressOfIndex = 0,
    .AddressOfCallBacks = reinterpret_cast<ULONG_PTR>(&__xl_a + 1),
    .SizeOfZeroFill = 0,
    .Characteristics = 0,
};

}  // extern "C"
