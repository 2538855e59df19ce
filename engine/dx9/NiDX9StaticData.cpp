// The renderer library's start-up and shutdown, registered with the engine's library table.
#include "engine/dx9/NiDX9StaticData.h"

#include "engine/core/NiInit.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"

#include <algorithm>

namespace d3d = plat::d3d9;

namespace
{
bool s_added = false;
bool s_initialized = false;

std::vector<d3d::Format>& DisplayFormats()
{
    static std::vector<d3d::Format> formats;
    return formats;
}

const bool s_registered = (NiDX9StaticData::StaticSetup(), true);
} // namespace

void NiDX9StaticData::StaticSetup()
{
    (void)s_registered;
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiDX9StaticData::StaticDataInit, &NiDX9StaticData::StaticDataShutdown);
    }
}

void NiDX9StaticData::StaticDataInit()
{
    if (s_initialized)
    {
        return;
    }
    s_initialized = true;
    for (const d3d::Format format :
         {d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, d3d::FMT_A1R5G5B5, d3d::FMT_X1R5G5B5, d3d::FMT_R5G6B5})
    {
        AddDisplayFormat(format);
    }
    NiDX9VertexDeclaration::InitPackers();
    // The shader system's pools, the shader and program factories and the program creators join
    // here with their owners.
}

void NiDX9StaticData::StaticDataShutdown()
{
    if (!s_initialized)
    {
        return;
    }
    s_initialized = false;
    NiDX9VertexDeclaration::ShutdownPackers();
    NiDX9Renderer::ReleaseDirect3D();
}

bool NiDX9StaticData::IsInitialized()
{
    return s_initialized;
}

const std::vector<d3d::Format>& NiDX9StaticData::GetDisplayFormats()
{
    return DisplayFormats();
}

void NiDX9StaticData::AddDisplayFormat(d3d::Format format)
{
    std::vector<d3d::Format>& formats = DisplayFormats();
    if (std::find(formats.begin(), formats.end(), format) == formats.end())
    {
        formats.push_back(format);
    }
}

void NiDX9StaticData::ClearDisplayFormats()
{
    DisplayFormats().clear();
}
