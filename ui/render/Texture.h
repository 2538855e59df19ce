// The UI texture: a counted engine object over one engine texture, with the named sub-rectangles
// (slices) that templates give it. Textures made from a file read their pixels on first use
// (EnsureLoaded), so loading a template costs nothing for textures no window shows.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <vector>

class NiPixelData;
class NiTexture;

namespace CorvUi
{
class Texture : public NiRefObject
{
public:
    // A named sub-rectangle in texels; id is the hash of the slice's name.
    struct Slice
    {
        uint32_t id = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    // A texture over the image file, made with the engine's preload switch off (restored after),
    // so nothing is read yet. Null for a null or empty path or when no engine texture results.
    static NiPointer<Texture> Create(const char* path);
    // A texture over an existing engine texture (counted); null for a null texture.
    static NiPointer<Texture> Create(NiTexture* engineTexture);

    ~Texture() override;

    NiTexture* GetEngineTexture() const { return m_texture; }

    // A later slice with the same id replaces the earlier one.
    void AddSlice(uint32_t id, int32_t left, int32_t top, int32_t width, int32_t height);
    // Null for an unknown id.
    const Slice* FindSlice(uint32_t id) const;
    const std::vector<Slice>& GetSlices() const { return m_slices; }

    // Reads the file's pixels when nothing is loaded yet and hands them to the renderer when one
    // is current. A file that cannot be read leaves the texture empty (size 0 x 0).
    void EnsureLoaded();
    // The pixels in memory, for copying out of the texture: read from the file again when the
    // upload to the renderer let them go. Null when there are none (a texture made from pixels
    // that are gone, a file that cannot be read).
    NiPixelData* GetPixels();
    // In texels, after EnsureLoaded.
    uint32_t GetWidth();
    uint32_t GetHeight();

private:
    explicit Texture(NiTexture* engineTexture);

    NiPointer<NiTexture> m_texture;
    std::vector<Slice> m_slices;
};

using TexturePtr = NiPointer<Texture>;
} // namespace CorvUi
