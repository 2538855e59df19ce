// Rendered cube maps: the edge rule, creation of the six face buffers through the renderer, and
// the renderer's record dropped with the cube map.
#include "engine/scene/NiRenderedCubeMap.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"

#include <bit>

NiImplementRTTI(NiRenderedCubeMap, NiRenderedTexture);

namespace
{
NiRenderedCubeMap* Discard(NiRenderedCubeMap* cubeMap)
{
    const NiRenderedCubeMapPtr release = cubeMap;
    return nullptr;
}
} // namespace

NiRenderedCubeMap::NiRenderedCubeMap()
{
    m_spBuffer = nullptr;
}

NiRenderedCubeMap::~NiRenderedCubeMap()
{
    if (m_pkRendererData == nullptr)
    {
        if (NiRenderer* renderer = NiRenderer::GetRenderer())
        {
            renderer->RemoveRenderedCubeMapData(this);
        }
    }
    for (uint32_t face = kNumFaces; face > 0; --face)
    {
        m_aspFaceBuffers[face - 1] = nullptr;
    }
}

NiRenderedCubeMap* NiRenderedCubeMap::Create(uint32_t size, NiRenderer* renderer, const FormatPrefs& prefs)
{
    if (renderer == nullptr || !std::has_single_bit(size))
    {
        return nullptr;
    }
    auto* cubeMap = new NiRenderedCubeMap;
    cubeMap->SetFormatPreferences(prefs);
    for (Ni2DBufferPtr& buffer : cubeMap->m_aspFaceBuffers)
    {
        buffer = Ni2DBuffer::Create(size, size);
    }
    if (!renderer->CreateRenderedCubeMapRendererData(cubeMap))
    {
        return Discard(cubeMap);
    }
    return cubeMap;
}

NiRenderedCubeMap* NiRenderedCubeMap::Create(NiRenderer* renderer, Ni2DBuffer* const faces[kNumFaces])
{
    if (renderer == nullptr || faces == nullptr || faces[0] == nullptr ||
        !std::has_single_bit(faces[0]->GetWidth()))
    {
        return nullptr;
    }
    // Faces of another size than face 0 would leave the renderer a cube map it cannot make.
    const uint32_t size = faces[0]->GetWidth();
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        if (faces[face] == nullptr || faces[face]->GetWidth() != size || faces[face]->GetHeight() != size)
        {
            return nullptr;
        }
    }
    auto* cubeMap = new NiRenderedCubeMap;
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        cubeMap->m_aspFaceBuffers[face] = faces[face];
    }
    if (!renderer->CreateRenderedCubeMapRendererData(cubeMap))
    {
        return Discard(cubeMap);
    }
    return cubeMap;
}

uint32_t NiRenderedCubeMap::GetWidth() const
{
    return m_aspFaceBuffers[0] != nullptr ? m_aspFaceBuffers[0]->GetWidth() : 0;
}

uint32_t NiRenderedCubeMap::GetHeight() const
{
    return m_aspFaceBuffers[0] != nullptr ? m_aspFaceBuffers[0]->GetHeight() : 0;
}

void NiRenderedCubeMap::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiRenderedTexture::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRenderedCubeMap"));
}
