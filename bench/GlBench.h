// What the OpenGL benchmarks share: the engine started on the OpenGL back-end (Mesa's software
// driver without a display unless the caller chose otherwise), arrays handed to the engine, and
// the bare programs of the comparison loops.
#pragma once

#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlHeaders.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace glbench
{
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
} // namespace glbench
