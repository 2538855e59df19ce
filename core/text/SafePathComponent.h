// One path component made from a name that comes from outside (a server, a user, scene data).
#pragma once

#include <string>
#include <string_view>

// Separators, ':', control characters and the characters *?"<>| become '_', a name of dots only
// or an empty name gets '_' in their place, and the result is cut to 200 bytes on a UTF-8
// boundary: the result is always one plain component that cannot leave its folder.
std::string MakeSafePathComponent(std::string_view name);
