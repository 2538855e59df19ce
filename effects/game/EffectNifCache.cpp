// The particle effects' scene cache: one load per file, a clone per caller.
#include "effects/game/EffectNifCache.h"

#include "effects/framework/EffectsGlobals.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiStream.h"

#include <map>
#include <mutex>

namespace
{
constexpr const char* kEffectsFolder = "Data/Effects/";

std::mutex g_cacheLock;
std::map<std::string, NiPointer<NiAVObject>> g_scenes;

void UpdateScene(NiAVObject& scene)
{
    scene.Update(0.0f, true);
    scene.UpdateProperties();
    scene.UpdateEffects();
}

NiPointer<NiAVObject> ReadScene(const std::string& name)
{
    NiStream stream;
    const std::string path = kEffectsFolder + name;
    if (!stream.Load(path.c_str()) || stream.GetObjectCount() == 0)
    {
        return nullptr;
    }
    NiPointer<NiAVObject> scene = NiDynamicCast(NiAVObject, stream.GetObjectAt(0));
    if (scene != nullptr)
    {
        UpdateScene(*scene);
    }
    return scene;
}
} // namespace

NiPointer<NiAVObject> LoadEffectNif(const std::string& name)
{
    if (!IsSafeEffectFileName(name))
    {
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(g_cacheLock);
    auto cached = g_scenes.find(name);
    if (cached == g_scenes.end())
    {
        NiPointer<NiAVObject> scene = ReadScene(name);
        if (scene == nullptr)
        {
            return nullptr;
        }
        cached = g_scenes.emplace(name, scene).first;
    }
    NiPointer<NiAVObject> copy = NiDynamicCast(NiAVObject, cached->second->Clone());
    if (copy != nullptr)
    {
        UpdateScene(*copy);
    }
    return copy;
}

void ClearEffectNifCache()
{
    const std::lock_guard<std::mutex> guard(g_cacheLock);
    g_scenes.clear();
}

size_t GetEffectNifCacheSize()
{
    const std::lock_guard<std::mutex> guard(g_cacheLock);
    return g_scenes.size();
}
