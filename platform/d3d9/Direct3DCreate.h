// The Direct3D 9 substitute's entry point, as the client's renderer loads it: the OpenGL adapter.
// The renderer's entry point is the one place a back-end is chosen; tests that draw on the
// recording back-end give it CreateRecordingDirect3D (RecordingDevice.h) instead.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

namespace plat::d3d9
{

constexpr uint32_t kSdkVersion = 32;

// An adapter object for SDK version 32 (null for any other version or when no OpenGL 3.3 core
// context can be made). QM_GL_DEBUG=1 in the environment asks for a debug context.
Direct3D* Direct3DCreate9(uint32_t sdkVersion);

} // namespace plat::d3d9
