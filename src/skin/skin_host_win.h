// The window skin: the skin library, mapped from the exe's own resources at
// start-up, draws the tool's windows in the theme the exe also carries.
// Without the library, or when it cannot be mapped, the windows keep the
// system's look and nothing else changes.
#pragma once

#include <string_view>

#include "pe/in_memory_library_win.h"

namespace yz {

// The process-wide skin library, empty until start-up maps SkinLibraryImage
// into it; it stays mapped until the process ends.
InMemoryLibrary& SkinLibrary();

// The image of the skin library and its theme, as the exe carries them;
// empty when the exe has none. They stay in memory, unchanged, for the life
// of the process.
std::string_view SkinLibraryImage();
std::string_view SkinResource();

// Attaches the theme through the library's three exports, in this order:
// SkinH_AttachRes (theme, its length, no password, 0, 0, 0), SkinH_AdjustAero
// (255, 0, 0, 6, 0, 0, 0, 0, 0) and SkinH_SetAero (1). An export the library
// lacks is skipped; results are not read.
void ApplySkin(const InMemoryLibrary& library, std::string_view theme);
// The same with SkinLibrary and SkinResource: what creating the main window does.
void ApplySkin();

}  // namespace yz
