// The dynamic-effects manager: its root, clock, trail groups and their textures.
#include "effects/framework/DynamicEffectsManager.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/framework/WeaponTrailEffect.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiZBufferProperty.h"

NiImplementRTTI(DynamicEffectsManager, NiObject);

namespace
{
// Names are compared in buffers of 512 bytes, paths split in buffers of 260.
constexpr size_t kMaxTrailName = 511;
constexpr size_t kMaxTrailBaseName = 259;
constexpr uint32_t kTrailDepthLessEqual = 3;
} // namespace

DynamicEffectsManager::DynamicEffectsManager() = default;

DynamicEffectsManager::~DynamicEffectsManager()
{
    m_root = nullptr;
    ClearGroups();
    m_textures.clear();
}

bool DynamicEffectsManager::Initialize()
{
    m_root = new NiNode;
    auto* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    depth->SetTestFunction(kTrailDepthLessEqual);
    m_root->AttachProperty(depth);
    m_root->UpdateProperties();
    return true;
}

void DynamicEffectsManager::Update(uint32_t elapsedMs)
{
    m_clock += static_cast<float>(elapsedMs) * 0.001f;
    for (const auto& [key, group] : m_groups)
    {
        group->Update(elapsedMs);
    }
    if (m_root != nullptr)
    {
        m_root->Update(0.0f, false);
    }
}

bool DynamicEffectsManager::LoadTrail(const char* path)
{
    const std::string key =
        MakeEffectsKey(GetEffectsBaseName(path != nullptr ? path : ""), kMaxTrailBaseName);
    if (m_groups.count(key) != 0)
    {
        return true;
    }
    WeaponTrailGroupPtr group = new WeaponTrailGroup;
    group->SetOwner(this);
    group->Read(path);
    group->AddRibbon();
    m_groups.emplace(key, group);
    return true;
}

WeaponTrailEffect* DynamicEffectsManager::CreateTrailEffect(const char* name, int32_t& notFound)
{
    WeaponTrailGroup* const group = FindGroup(MakeEffectsKey(name != nullptr ? name : "", kMaxTrailName));
    if (group == nullptr)
    {
        notFound = 1;
        return nullptr;
    }
    notFound = 0;
    return new WeaponTrailEffect(group);
}

WeaponTrailGroup* DynamicEffectsManager::FindGroup(const std::string& key) const
{
    const auto found = m_groups.find(key);
    return found != m_groups.end() ? found->second : nullptr;
}

NiSourceTexture* DynamicEffectsManager::GetTexture(const char* fileName)
{
    if (fileName == nullptr || !IsSafeEffectFileName(fileName))
    {
        return nullptr;
    }
    const std::string path = MakeEffectsPath(GetEffectsTextureFolder(), fileName);
    const auto found = m_textures.find(path);
    if (found != m_textures.end())
    {
        return found->second;
    }
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(path.c_str());
    if (texture == nullptr)
    {
        return nullptr;
    }
    m_textures.emplace(path, texture);
    return texture;
}

void DynamicEffectsManager::ClearGroups()
{
    for (const auto& [key, group] : m_groups)
    {
        // An effect may still hold the group: it must not draw or reach this manager.
        group->Detach();
    }
    m_groups.clear();
}

NiNode* DynamicEffectsManager::GetRoot() const
{
    return m_root;
}
