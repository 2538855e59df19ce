// The entry point over the OpenGL adapter.
#include "platform/d3d9/Direct3DCreate.h"

#include "platform/d3d9/GlDirect3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::d3d9
{

Direct3D* Direct3DCreate9(uint32_t sdkVersion)
{
    if (sdkVersion != kSdkVersion)
    {
        return nullptr;
    }
    GlContextOptions options;
    const char* debug = std::getenv("QM_GL_DEBUG");
    options.debug = debug != nullptr && std::strcmp(debug, "1") == 0;
    std::string error;
    GlDirect3D* direct3D = GlDirect3D::Create(options, error);
    if (direct3D == nullptr)
    {
        std::fprintf(stderr, "d3d9: no OpenGL adapter: %s\n", error.c_str());
    }
    return direct3D;
}

} // namespace plat::d3d9
