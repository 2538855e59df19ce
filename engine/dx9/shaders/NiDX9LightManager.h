// Fixed-function lighting of a draw: turns the engine's lights into device light records and
// indices, enables at most eight of them, sums the ambient lights into the ambient colour and sets
// the material colour sources from the vertex-colour property.
#pragma once

#include "engine/core/NiMemObject.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiDX9RenderState;
class NiDynamicEffectState;
class NiLight;
class NiTexturingProperty;
class NiVertexColorProperty;

namespace plat::d3d9
{
class Device;
} // namespace plat::d3d9

class NiDX9LightManager : public NiMemObject
{
public:
    static constexpr uint32_t kMaxActiveLights = 8;
    static constexpr uint32_t kLightIndices = 4096;
    static constexpr uint32_t kBuckets = 37;

    // The device copy of one engine light, kept in the light's renderer-data field.
    struct LightRecord : public NiMemObject
    {
        plat::d3d9::Light m_kLight;
        uint32_t m_uiRevID = 0;
        uint32_t m_uiIndex = 0;
        bool m_bNotPlaced = false;
        bool m_bEnabled = false;

        // The map chain and the enabled list.
        NiLight* m_pkEngineLight = nullptr;
        LightRecord* m_pkNextInBucket = nullptr;
        LightRecord* m_pkPrevEnabled = nullptr;
        LightRecord* m_pkNextEnabled = nullptr;
        bool m_bInEnabledList = false;
    };

    NiDX9LightManager(plat::d3d9::Device* device, NiDX9RenderState* renderState);
    ~NiDX9LightManager();
    NiDX9LightManager(const NiDX9LightManager&) = delete;
    NiDX9LightManager& operator=(const NiDX9LightManager&) = delete;

    // Lighting for one draw. Null properties stand for the engine's default ones.
    void SetState(const NiTexturingProperty* texturing, const NiDynamicEffectState* effects,
                  const NiVertexColorProperty* vertexColors);
    void DisableAllLights();
    void ResetStates();
    void RemoveLight(NiLight* light);
    void RemoveAllLights();

    // The next free device light index from the cursor on, or -1 when all are taken.
    int32_t AllocateLightIndex();
    // Refills the record when the light's revision changed; answers whether it did.
    static bool ConvertLight(LightRecord& record, const NiLight& light);

    uint32_t GetLightCount() const { return m_uiLightCount; }
    uint32_t GetEnabledCount() const;
    bool IsIndexInUse(uint32_t index) const;

private:
    static constexpr uintptr_t kNoState = ~uintptr_t{0};

    void UpdateLights(const NiDynamicEffectState* effects);
    void SetMaterialSources(uint32_t source);
    void FreeLightIndex(uint32_t index);
    LightRecord* FindRecord(const NiLight* light) const;
    void InsertRecord(LightRecord* record);
    void RemoveFromMap(LightRecord* record);
    void PushEnabled(LightRecord* record);
    void UnlinkEnabled(LightRecord* record);
    static uint32_t Bucket(const NiLight* light);

    LightRecord* m_apkBuckets[kBuckets] = {};
    uint32_t m_uiLightCount = 0;
    LightRecord* m_pkEnabledHead = nullptr;
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9RenderState* m_pkRenderState = nullptr;
    uintptr_t m_uiLastEffectState = kNoState;
    bool m_bLastLit = false;
    bool m_bLit = false;
    uint32_t m_uiApplyMode = 0;
    uint32_t m_uiLastSourceMode = 0;
    uint32_t m_uiCursor = 0;
    uint32_t m_auiIndexBits[kLightIndices / 32] = {};
};
