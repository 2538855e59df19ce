// What the OpenGL benchmarks share: the engine started on the OpenGL back-end (Mesa's software
// driver without a display unless the caller chose otherwise), arrays handed to the engine, and
// the bare programs of the comparison loops.
#pragma once

#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/math/NiColor.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace glbench
{
// A row's times as the OpenGL benchmarks report them (->Apply(glbench::WallAndProcessTime)): wall
// time, and the CPU time of the whole process beside it, since the software rasteriser's threads
// do the pixel work outside the timed thread; rates and the iteration count follow wall time.
inline void WallAndProcessTime(benchmark::internal::Benchmark* b)
{
    b->MeasureProcessCPUTime()->UseRealTime();
}

inline plat::d3d9::Direct3D* GlEntryPoint(uint32_t sdkVersion)
{
    std::string error;
    return sdkVersion == 32 ? plat::d3d9::GlDirect3D::Create(plat::d3d9::GlContextOptions{}, error) : nullptr;
}

// The software driver allocates and frees a 64 KiB block as it bins each draw. With glibc's
// default trimming, whichever side of a comparison leaves that block at the top of the heap has its
// pages handed back and faulted in again at every draw (a tenfold slowdown that moves between
// runs with the heap's layout); keeping freed memory takes that out of both sides alike.
inline void KeepDriverHeap()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Settings already in the environment win.
inline void StartEngineOnGl()
{
    KeepDriverHeap();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    NiDX9Renderer::SetDirect3DEntryPoint(&GlEntryPoint);
    NiInit(nullptr);
}

// The benchmark's scene, built once over the engine on OpenGL on first use. It is never
// destroyed: the engine is not shut down at exit, and the statics its objects would free into
// (record pools, shader libraries) may be gone by the time a static scene's destructor ran.
template <class Scene> Scene& BuiltSceneOnGl()
{
    static Scene& scene = *[]
    {
        StartEngineOnGl();
        auto* made = new Scene;
        made->Build();
        return made;
    }();
    return scene;
}

// A copy in engine memory, for geometry data the engine frees.
template <class T> T* NiArrayCopy(const std::vector<T>& values)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * values.size()));
    std::memcpy(static_cast<void*>(array), values.data(), sizeof(T) * values.size());
    return array;
}

inline GLuint CompileShader(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

inline GLuint LinkProgram(GLuint vertex, GLuint fragment)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    return program;
}

// Pixels of the bound draw framebuffer's rectangle whose colour is not black (the clear colour of
// the bare loops), read back so that a loop is seen to draw.
inline uint32_t CoveredPixels(GLint x, GLint y, GLsizei width, GLsizei height)
{
    GLint drawn = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
    std::vector<uint8_t> pixels(4u * static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    uint32_t covered = 0;
    for (size_t k = 0; k < pixels.size(); k += 4)
    {
        covered += (pixels[k] | pixels[k + 1] | pixels[k + 2]) != 0 ? 1u : 0u;
    }
    return covered;
}

// Pixels of the renderer's last presented frame whose colour is not its background's: after a
// present the device leaves the back buffer on the read framebuffer. For a renderer row to be
// compared with its bare loop's.
inline uint32_t PresentedPixels(const NiRenderer& renderer, GLsizei width, GLsizei height)
{
    NiColorA background;
    renderer.GetBackgroundColor(background);
    const float channels[3] = {background.r, background.g, background.b};
    std::vector<uint8_t> pixels(4u * static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint32_t covered = 0;
    for (size_t k = 0; k < pixels.size(); k += 4)
    {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
        {
            differs = differs || std::abs(static_cast<float>(pixels[k + c]) - channels[c] * 255.0f) > 1.5f;
        }
        covered += differs ? 1u : 0u;
    }
    return covered;
}

// The target a bare loop draws into: colour and depth-stencil of the renderer's back-buffer size,
// bound with the state the renderer's draws have (depth test on, no culling, black clear) and no
// sampler objects, so that the loop's own texture parameters hold. The context's own window is
// 1 x 1, the device leaves its culling on after a frame, and its sampler objects (with mipmap
// filtering) make a loop's single-level textures incomplete: a loop drawing there has its
// triangles clipped or culled away, or draws black. The device keeps its own view of the context's
// state, so everything changed here is put back as found when the target goes.
class DrawTarget
{
public:
    // keepSamplers leaves the device's sampler objects bound, for a loop sending the device's own
    // stream.
    DrawTarget(GLsizei width, GLsizei height, bool keepSamplers = false)
        : m_width(width), m_height(height), m_keepSamplers(keepSamplers)
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_oldFramebuffer);
        glGetIntegerv(GL_VIEWPORT, m_oldViewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClear);
        glGetIntegerv(GL_DEPTH_FUNC, &m_oldDepthFunc);
        glGetIntegerv(GL_CULL_FACE_MODE, &m_oldCullFace);
        m_oldDepthTest = glIsEnabled(GL_DEPTH_TEST);
        m_oldCulling = glIsEnabled(GL_CULL_FACE);
        GLint oldTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
        glGenTextures(2, m_textures);
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[0], 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_textures[1],
                               0);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        for (GLuint unit = 0; unit < (m_keepSamplers ? 0 : kSamplerUnits); ++unit)
        {
            glGetIntegeri_v(GL_SAMPLER_BINDING, unit, &m_oldSamplers[unit]);
            glBindSampler(unit, 0);
        }
    }

    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

    ~DrawTarget()
    {
        for (GLuint unit = 0; unit < (m_keepSamplers ? 0 : kSamplerUnits); ++unit)
        {
            glBindSampler(unit, static_cast<GLuint>(m_oldSamplers[unit]));
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_oldFramebuffer));
        glViewport(m_oldViewport[0], m_oldViewport[1], m_oldViewport[2], m_oldViewport[3]);
        glClearColor(m_oldClear[0], m_oldClear[1], m_oldClear[2], m_oldClear[3]);
        glDepthFunc(static_cast<GLenum>(m_oldDepthFunc));
        glCullFace(static_cast<GLenum>(m_oldCullFace));
        SetCapability(GL_DEPTH_TEST, m_oldDepthTest);
        SetCapability(GL_CULL_FACE, m_oldCulling);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteTextures(2, m_textures);
    }

    // Call after a frame's glFinish, with the target still bound.
    uint32_t CoveredPixels() const { return glbench::CoveredPixels(0, 0, m_width, m_height); }

private:
    static void SetCapability(GLenum capability, GLboolean on)
    {
        if (on)
        {
            glEnable(capability);
        }
        else
        {
            glDisable(capability);
        }
    }

    // The units the loops sample from.
    static constexpr GLuint kSamplerUnits = 8;

    GLsizei m_width;
    GLsizei m_height;
    bool m_keepSamplers;
    GLuint m_framebuffer = 0;
    GLuint m_textures[2] = {0, 0};
    GLint m_oldFramebuffer = 0;
    GLint m_oldViewport[4] = {0, 0, 0, 0};
    GLfloat m_oldClear[4] = {0, 0, 0, 0};
    GLint m_oldDepthFunc = 0;
    GLint m_oldCullFace = 0;
    GLboolean m_oldDepthTest = GL_FALSE;
    GLboolean m_oldCulling = GL_FALSE;
    GLint m_oldSamplers[kSamplerUnits] = {};
};
} // namespace glbench
