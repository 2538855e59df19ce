// Pins the OpenGL driver libraries in the process once something has loaded them.
#pragma once

namespace plat
{

// Unloading a driver when its last window or context goes buys nothing and leaves what it
// keeps without names for leak checkers; this marks every loaded driver library as never
// to be unloaded.
void KeepGlDriversLoaded();

} // namespace plat
