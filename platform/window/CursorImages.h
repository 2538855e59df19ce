// Built-in images for the executable's icon and cursor resources, drawn at run time so that
// the program ships no image files for them.
#pragma once

struct SDL_Surface;

namespace plat
{

// A 32 x 32 RGBA image for a cursor resource id, with its hot spot; null for an unknown id.
SDL_Surface* CreateCursorImage(int resourceId, int& hotX, int& hotY);
// The window icon for an icon resource id; null for an unknown id.
SDL_Surface* CreateIconImage(int resourceId);
// True for the cursor resource ids that have an image.
bool IsKnownCursorResource(int resourceId);

} // namespace plat
