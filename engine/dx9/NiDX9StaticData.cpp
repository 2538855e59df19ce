// The renderer library's start-up and shutdown, registered with the engine's library table.
#include "engine/dx9/NiDX9StaticData.h"

#include "engine/core/NiInit.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DShaderFactory.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"

#include <algorithm>

namespace d3d = plat::d3d9;

namespace
{
bool s_added = false;
bool s_initialized = false;

NiD3DShaderProgramCreatorHLSL* s_pkCreatorHLSL = nullptr;
NiD3DShaderProgramCreatorObj* s_pkCreatorObj = nullptr;
NiD3DShaderProgramCreatorAsm* s_pkCreatorAsm = nullptr;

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
    // 2. The shader system's pools, and the shader factory (current when none is).
    NiD3DShaderInterface::CreatePools();
    NiD3DShaderFactory::Create();
    // 3. The program factory.
    NiD3DProgramFactory::Create();
    // 4. The program creators by extension.
    s_pkCreatorAsm = new NiD3DShaderProgramCreatorAsm;
    NiD3DProgramFactory::RegisterProgramCreator("vsh", s_pkCreatorAsm);
    NiD3DProgramFactory::RegisterProgramCreator("psh", s_pkCreatorAsm);
    s_pkCreatorObj = new NiD3DShaderProgramCreatorObj;
    NiD3DProgramFactory::RegisterProgramCreator("vso", s_pkCreatorObj);
    NiD3DProgramFactory::RegisterProgramCreator("pso", s_pkCreatorObj);
    s_pkCreatorHLSL = new NiD3DShaderProgramCreatorHLSL;
    NiD3DProgramFactory::RegisterProgramCreator("hlsl", s_pkCreatorHLSL);
    // 5. The per-geometry constant record's name and the texture-coordinate callbacks.
    NiD3DShaderInterface::InitStaticNames();
}

void NiDX9StaticData::StaticDataShutdown()
{
    if (!s_initialized)
    {
        return;
    }
    s_initialized = false;
    for (NiD3DShaderProgramCreator* creator : {static_cast<NiD3DShaderProgramCreator*>(s_pkCreatorHLSL),
                                               static_cast<NiD3DShaderProgramCreator*>(s_pkCreatorObj),
                                               static_cast<NiD3DShaderProgramCreator*>(s_pkCreatorAsm)})
    {
        NiD3DProgramFactory::UnregisterProgramCreator(creator);
        delete creator;
    }
    s_pkCreatorHLSL = nullptr;
    s_pkCreatorObj = nullptr;
    s_pkCreatorAsm = nullptr;
    NiD3DShaderInterface::ReleaseRenderer();
    NiD3DShaderFactory::Destroy();
    NiD3DShaderInterface::ShutdownStaticData();
    NiD3DProgramFactory::Shutdown();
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
