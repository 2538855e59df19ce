// Draws one shape of each world shader, with the draw state the world's frames use, while the world
// loads, so that the device and its driver build their programs then rather than in the first
// frames that show it. The work is cut into steps, one a frame, so that no frame carries all of it.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class NiCamera;
class NiGeometry;
class NiRenderedTexture;
class NiRenderer;
class NiRenderTargetGroup;
class NiShader;
class NiSourceTexture;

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

// The shapes of the warm-up: the ground of the default layer class, one mobile sprite (opaque and
// translucent) and its shadow, one foliage sprite batch, water in each environment mode and the
// bump-mapped ground, each terrain shape with two passes (its layer class first and after another
// layer), a 32 x 32 mask and its full set of textures, as the terrain build makes them. Each step
// makes and draws the shapes of one kind into the post-process chain's scene target when the
// visual effects have one (the next frame clears it), else into a small target of its own; nothing
// reaches the back buffer. The shapes, and so their shaders, live as long as the warm-up.
class WorldProgramWarmUp
{
public:
    explicit WorldProgramWarmUp(NiRenderer* renderer);
    ~WorldProgramWarmUp();
    WorldProgramWarmUp(const WorldProgramWarmUp&) = delete;
    WorldProgramWarmUp& operator=(const WorldProgramWarmUp&) = delete;

    // Makes and draws the next kind; the shaders drawn with go into `kept` when given. False when
    // nothing was drawn (no renderer, no target, or every step taken).
    bool Step(WarmedWorldShaders* kept = nullptr);
    bool IsDone() const;
    static uint32_t GetStepCount();
    size_t GetShapeCount() const;

private:
    struct Scene;

    void MakeStep(uint32_t step, std::vector<NiGeometry*>& made);
    NiRenderTargetGroup* TargetGroup();

    NiRenderer* m_renderer;
    std::unique_ptr<Scene> m_scene;
    NiPointer<NiSourceTexture> m_maskTexture;
    NiPointer<NiSourceTexture> m_mobileTexture;
    NiPointer<NiCamera> m_camera;
    NiPointer<NiRenderedTexture> m_ownTarget;
    NiPointer<NiRenderTargetGroup> m_ownGroup;
    uint32_t m_next = 0;
    bool m_ready = false;
};

// Every step of a warm-up at once. False when nothing was drawn.
bool WarmUpWorldPrograms(NiRenderer* renderer, WarmedWorldShaders* kept = nullptr);
