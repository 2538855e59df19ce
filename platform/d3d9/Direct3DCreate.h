// The Direct3D 9 substitute's one entry point. The client gets the OpenGL adapter; a test installs
// another factory (the recording adapter) before the renderer asks.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>
#include <functional>

namespace plat::d3d9
{

constexpr uint32_t kSdkVersion = 32;

using Direct3DFactory = std::function<Direct3D*(uint32_t sdkVersion)>;

// An adapter object for SDK version 32 (null for any other version or when no OpenGL 3.3 core
// context can be made). QM_GL_DEBUG=1 in the environment asks for a debug context.
Direct3D* Direct3DCreate9(uint32_t sdkVersion);

// Replaces the factory behind Direct3DCreate9; an empty one restores the OpenGL adapter.
void SetDirect3DFactory(Direct3DFactory factory);

} // namespace plat::d3d9
