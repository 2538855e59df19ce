// The game's general script API, registered in one place at interface start: chat output and
// input, world-object windows, hues, textures, text files, web links, party answers, targeting
// clicks, settings, CSV tables and the queries; the families of other owners are registered here
// too.
#pragma once

#include <cstdint>
#include <string>

class LuaScriptHost;

namespace qm_interface
{
void RegisterInterfaceLuaFunctions(LuaScriptHost& host);

// Where QMGetTextureSize finds a texture, in its service slot; none installed: no texture
// exists.
class IInterfaceTextureSizes
{
public:
    virtual ~IInterfaceTextureSizes() = default;
    // True when a texture of that name exists, with its size (0, 0 without an image).
    virtual bool GetTextureSize(const std::string& name, uint32_t& width, uint32_t& height) = 0;
};

// GetRandomNumber draws from the client's 15-bit generator (0 to 32767) of the main thread.
void SeedInterfaceRandom(uint32_t seed);
// r mod n, 0 for n <= 0.
int32_t InterfaceRandomBelow(int32_t n);

// The names LoadTextFile accepts: relative, no "..", no drive letter or leading separator, and
// inside the data or interface folders ("data/", "Data/", "interface/" in any letter case).
bool IsAllowedTextFileName(const std::string& name);
// The bytes widened one by one, or false when neither the name nor "client\\" + name reads. With
// the host, a name the script's path policy refuses (outside the interface's folders, links
// followed) is posted and answered as missing.
bool LoadInterfaceTextFile(const std::string& name, std::u16string& text, LuaScriptHost* host = nullptr);
} // namespace qm_interface
