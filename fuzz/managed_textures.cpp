// Fuzzes the "ManagedTextures.xml" reader: whatever it keeps names a file that stays inside the
// textures' folder.
#include "game_ui/scenes/ManagedTextures.h"
#include "render/gameshaders/TextureFileLocation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm_scenes::ClearManagedTextures();
    qm_scenes::ReadManagedTextures(std::string_view(reinterpret_cast<const char*>(data), size));
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
    {
        const std::string file = qm_scenes::FindManagedTextureFile(id);
        if (!file.empty() && !IsConfinedTexturePath(file))
            __builtin_trap();
    }
    return 0;
}
