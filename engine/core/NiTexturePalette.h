// Per-stream map from texture file name to texture, so that a texture named twice in the scenes
// a stream reads is created once.
#pragma once

#include "engine/core/NiRefObject.h"
#include "engine/core/NiTexture.h"

#include <string>
#include <unordered_map>

class NiTexturePalette : public NiRefObject
{
public:
    NiTexturePalette() = default;
    ~NiTexturePalette() override = default;

    // The texture stored under the name (case-sensitive), other than the excluded one; failing
    // that, with the global search on, a live source texture of that file name (any letter case).
    virtual NiTexture* GetTexture(const char* name, NiTexture* excluded) const;
    virtual void SetTexture(const char* name, NiTexture* texture);
    virtual void SetSearchGlobalTextureList(bool search) { m_searchGlobalList = search; }
    virtual bool GetSearchGlobalTextureList() const { return m_searchGlobalList; }

private:
    std::unordered_map<std::string, NiTexturePtr> m_textures;
    bool m_searchGlobalList = false;
};

NiSmartPointer(NiTexturePalette);
