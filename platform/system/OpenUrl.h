// Hands a web link to the desktop's opener as one argument of its own process; no shell reads it.
#pragma once

#include <string>

namespace plat
{

// Starts "opener url" (found on PATH) without waiting for it. Refuses, and starts nothing for,
// an empty url, one with a blank or control character, and one that could read as an option
// ("-..."). False when nothing was started.
bool OpenUrl(const std::string& url, const char* opener = "xdg-open");

} // namespace plat
