// Draws one shape of each world shader into a small target of its own before the world is shown,
// so that the device builds their programs during the world's load rather than in the first frames
// that show it.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstddef>
#include <vector>

class NiRenderer;
class NiShader;

// The shaders a warm-up drew with. The engine lets a shader go once nothing draws with it and
// makes it anew, with programs to build again, when a shape next asks for it; until the world's
// first shapes arrive nothing else holds the warmed ones.
class WarmedWorldShaders
{
public:
    WarmedWorldShaders();
    ~WarmedWorldShaders();
    WarmedWorldShaders(const WarmedWorldShaders&) = delete;
    WarmedWorldShaders& operator=(const WarmedWorldShaders&) = delete;

    void Keep(NiShader* shader);
    void Clear();
    size_t GetCount() const { return m_shaders.size(); }

private:
    std::vector<NiPointer<NiShader>> m_shaders;
};

// One mobile sprite (opaque and translucent) and its shadow, one foliage sprite batch and terrain
// shapes whose passes run the default, water and bump-mapped layers first and after another layer,
// each with a mask and its full set of textures, as the terrain build makes them. Nothing reaches
// the back buffer. The shaders drawn with go into `kept` when given. False (nothing drawn) without a
// renderer or when the target cannot be made.
bool WarmUpWorldPrograms(NiRenderer* renderer, WarmedWorldShaders* kept = nullptr);
