// The scene library's class registrations.
#include "engine/scene/NiSceneLibrary.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiScreenTexture.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "engine/scene/NiTriStrips.h"

namespace
{
bool s_added = false;

template <class T> NiObject* CreateObject()
{
    return new T;
}

struct Loader
{
    const char* m_name;
    NiStream::CreateFunction m_create;
};

constexpr Loader kLoaders[] = {
    {"NiScreenTexture", &CreateObject<NiScreenTexture>},
    {"NiSourceCubeMap", &CreateObject<NiSourceCubeMap>},
    {"NiTriStrips", &CreateObject<NiTriStrips>},
    {"NiTriStripsData", &CreateObject<NiTriStripsData>},
};
} // namespace

void NiSceneLibrary::StaticSetup()
{
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiSceneLibrary::Startup, &NiSceneLibrary::Shutdown);
    }
}

void NiSceneLibrary::Startup()
{
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
}

void NiSceneLibrary::Shutdown()
{
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
}
