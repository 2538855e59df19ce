// The run-time home of the effects driven by code, the weapon trails: a clock, the root node the
// ribbons hang under (drawn with depth test, without depth write), the trail groups loaded from
// their files by upper-case base name and the textures they use. Attaching the root to a scene is
// the caller's business. Main thread only.
#pragma once

#include "effects/framework/WeaponTrailGroup.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiPointer.h"

#include <cstdint>
#include <map>
#include <string>

class NiNode;
class NiSourceTexture;
class WeaponTrailEffect;

class DynamicEffectsManager : public NiObject
{
    NiDeclareRTTI;

public:
    DynamicEffectsManager();
    // Releases the root, clears the groups and empties the texture cache.
    ~DynamicEffectsManager() override;

    // Makes the root with its depth property. True.
    bool Initialize();
    // Moves the clock on, updates every group in name order, then the root's scene.
    void Update(uint32_t elapsedMs);
    // Loads the trail file once, under its upper-case base name (a second file of that name in
    // another folder is not read). A file that cannot be read gives a group of defaults. True.
    bool LoadTrail(const char* path);
    // A new effect of the loaded trail of that name (any case), `notFound` 0; null with
    // `notFound` 1 when none is loaded.
    WeaponTrailEffect* CreateTrailEffect(const char* name, int32_t& notFound);
    // The texture of that name in the effects texture folder, made once; null when it cannot be
    // made or its name could leave the folder. The cache holds it.
    NiSourceTexture* GetTexture(const char* fileName);
    // Drops every group: their ribbons leave the root, and effects still holding one no longer
    // draw anything.
    void ClearGroups();
    NiNode* GetRoot() const;

    float GetClock() const { return m_clock; }
    size_t GetGroupCount() const { return m_groups.size(); }
    // Null when no trail of that key (upper-case base name) is loaded.
    WeaponTrailGroup* FindGroup(const std::string& key) const;

private:
    float m_clock = 0.0f;
    std::map<std::string, NiPointer<NiSourceTexture>> m_textures;
    NiPointer<NiNode> m_root;
    std::map<std::string, WeaponTrailGroupPtr> m_groups;
};

NiSmartPointer(DynamicEffectsManager);
