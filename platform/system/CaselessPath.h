// Paths that ignore case, as the client's data names them, found on Linux's case-sensitive file system.
#pragma once

#include <string>

namespace plat
{

// Walks a '/'-separated path part by part and takes each part that does not exist as given in
// its on-disk letter case. With `partial`, the first part found in no case and everything after
// it are kept as given and the walk answers true; otherwise such a part answers false.
bool ResolveCaselessPath(const std::string& path, std::string& resolved, bool partial);

} // namespace plat
