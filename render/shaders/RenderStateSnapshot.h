// A shared, immutable copy of the device's render states and of the sampler states of the first
// stages, taken from the renderer's state cache. Equal snapshots are one object (a table keyed by
// hash), and applying one after another sends only the states that differ, from a delta list
// computed once per pair and remembered by both snapshots.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class NiDX9RenderState;

class RenderStateSnapshot : public NiRefObject
{
public:
    static constexpr uint32_t kRenderStates = 210;
    static constexpr uint32_t kSamplerStates = 12;
    // Sampler codes are number x 16 + stage, so no more stages than that can be listed.
    static constexpr uint32_t kMaxStages = 16;
    static constexpr uint32_t kMipFilterState = 7;
    static constexpr uint32_t kLinearFilter = 2;

    // r, r render-state numbers, s, s sampler codes (number x 16 + stage).
    using DeltaList = std::vector<uint8_t>;

    RenderStateSnapshot();
    ~RenderStateSnapshot() override;

    // The snapshot equal to the record's current states for that many stages (one reference more).
    static NiPointer<RenderStateSnapshot> FindOrCreate(const NiDX9RenderState& record, uint32_t stages);
    // Sets the device to the snapshot's states and makes it the current one.
    static void Apply(RenderStateSnapshot* snapshot, NiDX9RenderState& record);
    static void Capture(RenderStateSnapshot* snapshot, const NiDX9RenderState& record, uint32_t stages);
    static bool Equals(const RenderStateSnapshot* a, const RenderStateSnapshot* b);
    // The list going from b to a (and back), entered in both snapshots' maps.
    static std::shared_ptr<const DeltaList> ComputeDelta(RenderStateSnapshot* a, RenderStateSnapshot* b);
    // Forgets the current snapshot, releases the spare and empties the table.
    static void ShutdownCache();

    // The snapshot applied last, or none.
    static const RenderStateSnapshot* GetCurrent();
    // Snapshots in the table.
    static size_t GetTableSize();

    uint32_t GetHash() const { return m_uiHash; }
    uint32_t GetStageCount() const { return m_uiStageCount; }
    uint32_t GetRenderState(uint32_t state) const { return m_auiRenderStates[state]; }
    uint32_t GetSamplerState(uint32_t stage, uint32_t state) const
    {
        return m_kSamplerStates[stage * kSamplerStates + state];
    }
    // The list remembered for the pair, or none.
    std::shared_ptr<const DeltaList> FindDelta(const RenderStateSnapshot* other) const;

private:
    uint32_t m_uiHash = 0;
    uint32_t m_uiStageCount = 0;
    uint32_t m_auiRenderStates[kRenderStates] = {};
    std::vector<uint32_t> m_kSamplerStates;
    std::unordered_map<const RenderStateSnapshot*, std::shared_ptr<const DeltaList>> m_kDeltas;
};

NiSmartPointer(RenderStateSnapshot);
