// The OpenGL adapter with a debug context as the renderer's Direct3D entry point, for the
// renderer's pixel tests.
#pragma once

#include "platform/d3d9/GlDirect3D.h"

#include <cstdint>
#include <string>

namespace dx9test
{
inline plat::d3d9::Direct3D* OpenGlEntryPoint(uint32_t sdkVersion)
{
    if (sdkVersion != 32)
    {
        return nullptr;
    }
    plat::d3d9::GlContextOptions options;
    options.debug = true;
    std::string error;
    return plat::d3d9::GlDirect3D::Create(options, error);
}
} // namespace dx9test
