// Resource numbers of the window skin in the exe, shared by skin.rc and the code.
#pragma once

#define YZ_SKIN_LIBRARY_IMAGE 201  // yzskin.dll, mapped from memory at start-up
#define YZ_SKIN_THEME 202          // its theme, src/skin/calm.yzskin
