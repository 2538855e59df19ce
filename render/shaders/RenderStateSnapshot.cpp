// Render-state snapshots: capture, the shared table, delta lists and applying them.
#include "render/shaders/RenderStateSnapshot.h"

#include "core/text/Lookup3.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"

#include <algorithm>
#include <cstring>

namespace
{
// Snapshots by hash; equal hashes may hold different snapshots. The entries hold no reference:
// a snapshot removes itself when it dies.
using SnapshotTable = std::unordered_multimap<uint32_t, RenderStateSnapshot*>;

std::unique_ptr<SnapshotTable> g_snapshotTable;
NiPointer<RenderStateSnapshot> g_spareSnapshot;
RenderStateSnapshot* g_currentSnapshot = nullptr;
// The record the current snapshot went to and its change count right after: a different count
// means someone else set states since, so the current snapshot no longer describes the device.
const NiDX9RenderState* g_currentRecord = nullptr;
uint32_t g_currentChangeCount = 0;

void SetRenderStateFrom(const RenderStateSnapshot& snapshot, NiDX9RenderState& record, uint32_t state)
{
    record.SetRenderState(state, snapshot.GetRenderState(state));
}

void SetDifferingSamplers(const RenderStateSnapshot& snapshot, NiDX9RenderState& record, uint32_t stage)
{
    for (uint32_t state = 0; state < RenderStateSnapshot::kSamplerStates; ++state)
    {
        record.SetSamplerState(stage, state, snapshot.GetSamplerState(stage, state));
    }
}
} // namespace

RenderStateSnapshot::RenderStateSnapshot() = default;

RenderStateSnapshot::~RenderStateSnapshot()
{
    if (g_snapshotTable != nullptr)
    {
        auto [first, last] = g_snapshotTable->equal_range(m_uiHash);
        for (auto it = first; it != last;)
        {
            it = it->second == this ? g_snapshotTable->erase(it) : std::next(it);
        }
    }
    for (auto& [other, list] : m_kDeltas)
    {
        const_cast<RenderStateSnapshot*>(other)->m_kDeltas.erase(this);
    }
    m_kDeltas.clear();
    if (g_currentSnapshot == this)
    {
        g_currentSnapshot = nullptr;
        g_currentRecord = nullptr;
    }
}

void RenderStateSnapshot::Capture(RenderStateSnapshot* snapshot, const NiDX9RenderState& record,
                                  uint32_t stages)
{
    stages = std::min(stages, kMaxStages);
    snapshot->m_uiStageCount = stages;
    for (uint32_t state = 0; state < kRenderStates; ++state)
    {
        snapshot->m_auiRenderStates[state] = record.GetRenderState(state);
    }
    snapshot->m_kSamplerStates.resize(size_t{stages} * kSamplerStates);
    for (uint32_t stage = 0; stage < stages; ++stage)
    {
        for (uint32_t state = 0; state < kSamplerStates; ++state)
        {
            // The mip filter is always linear in a snapshot, so draws that differ only there share one.
            snapshot->m_kSamplerStates[stage * kSamplerStates + state] =
                state == kMipFilterState ? kLinearFilter : record.GetSamplerState(stage, state);
        }
    }
    const uint32_t first =
        hashlittle(snapshot->m_auiRenderStates, sizeof(snapshot->m_auiRenderStates), stages);
    snapshot->m_uiHash = hashlittle(snapshot->m_kSamplerStates.data(),
                                    snapshot->m_kSamplerStates.size() * sizeof(uint32_t), first);
}

NiPointer<RenderStateSnapshot> RenderStateSnapshot::FindOrCreate(const NiDX9RenderState& record,
                                                                 uint32_t stages)
{
    if (g_spareSnapshot == nullptr)
    {
        g_spareSnapshot = new RenderStateSnapshot;
    }
    Capture(g_spareSnapshot, record, stages);
    if (g_snapshotTable == nullptr)
    {
        g_snapshotTable = std::make_unique<SnapshotTable>();
    }
    auto [first, last] = g_snapshotTable->equal_range(g_spareSnapshot->m_uiHash);
    for (auto it = first; it != last; ++it)
    {
        if (Equals(it->second, g_spareSnapshot))
        {
            return NiPointer<RenderStateSnapshot>(it->second);
        }
    }
    g_snapshotTable->emplace(g_spareSnapshot->m_uiHash, g_spareSnapshot);
    NiPointer<RenderStateSnapshot> found = g_spareSnapshot;
    g_spareSnapshot = nullptr;
    return found;
}

bool RenderStateSnapshot::Equals(const RenderStateSnapshot* a, const RenderStateSnapshot* b)
{
    return a->m_uiHash == b->m_uiHash && a->m_uiStageCount == b->m_uiStageCount &&
           std::memcmp(a->m_auiRenderStates, b->m_auiRenderStates, sizeof(a->m_auiRenderStates)) == 0 &&
           a->m_kSamplerStates == b->m_kSamplerStates;
}

std::shared_ptr<const RenderStateSnapshot::DeltaList>
RenderStateSnapshot::ComputeDelta(RenderStateSnapshot* a, RenderStateSnapshot* b)
{
    auto list = std::make_shared<DeltaList>();
    list->reserve(kRenderStates + 2);
    list->push_back(0);
    for (uint32_t state = 0; state < kRenderStates; ++state)
    {
        if (a->m_auiRenderStates[state] != b->m_auiRenderStates[state])
        {
            list->push_back(static_cast<uint8_t>(state));
        }
    }
    // At most 210 render states differ, so the count fits its byte.
    (*list)[0] = static_cast<uint8_t>(list->size() - 1);
    const size_t samplerCountAt = list->size();
    list->push_back(0);
    const uint32_t stages = std::min(a->m_uiStageCount, b->m_uiStageCount);
    for (uint32_t stage = 0; stage < stages; ++stage)
    {
        for (uint32_t state = 0; state < kSamplerStates; ++state)
        {
            if (a->GetSamplerState(stage, state) != b->GetSamplerState(stage, state))
            {
                list->push_back(static_cast<uint8_t>(state * 16 + stage));
            }
        }
    }
    // 16 stages x 12 states: at most 192 codes.
    (*list)[samplerCountAt] = static_cast<uint8_t>(list->size() - samplerCountAt - 1);
    std::shared_ptr<const DeltaList> shared = std::move(list);
    a->m_kDeltas.emplace(b, shared);
    b->m_kDeltas.emplace(a, shared);
    return shared;
}

std::shared_ptr<const RenderStateSnapshot::DeltaList>
RenderStateSnapshot::FindDelta(const RenderStateSnapshot* other) const
{
    auto it = m_kDeltas.find(other);
    return it != m_kDeltas.end() ? it->second : nullptr;
}

void RenderStateSnapshot::Apply(RenderStateSnapshot* snapshot, NiDX9RenderState& record)
{
    RenderStateSnapshot* current = g_currentSnapshot;
    // The delta list is only right when nothing but snapshots set the record's states since the
    // last apply; the renderer's own setters only keep the record, so otherwise compare it all.
    const bool deltaValid = current != nullptr && g_currentRecord == &record &&
                            g_currentChangeCount == record.GetStateChangeCount();
    if (current == snapshot && deltaValid)
    {
        return;
    }
    if (deltaValid)
    {
        std::shared_ptr<const DeltaList> list = snapshot->FindDelta(current);
        if (list == nullptr)
        {
            list = ComputeDelta(snapshot, current);
        }
        const DeltaList& delta = *list;
        const uint32_t renderCount = delta[0];
        for (uint32_t i = 0; i < renderCount; ++i)
        {
            SetRenderStateFrom(*snapshot, record, delta[1 + i]);
        }
        const uint32_t samplerCount = delta[1 + renderCount];
        for (uint32_t i = 0; i < samplerCount; ++i)
        {
            const uint32_t code = delta[2 + renderCount + i];
            const uint32_t stage = code % 16;
            const uint32_t state = code / 16;
            record.SetSamplerState(stage, state, snapshot->GetSamplerState(stage, state));
        }
        for (uint32_t stage = current->m_uiStageCount; stage < snapshot->m_uiStageCount; ++stage)
        {
            SetDifferingSamplers(*snapshot, record, stage);
        }
    }
    else
    {
        for (uint32_t state = 0; state < kRenderStates; ++state)
        {
            SetRenderStateFrom(*snapshot, record, state);
        }
        for (uint32_t stage = 0; stage < snapshot->m_uiStageCount; ++stage)
        {
            SetDifferingSamplers(*snapshot, record, stage);
        }
    }
    g_currentSnapshot = snapshot;
    g_currentRecord = &record;
    g_currentChangeCount = record.GetStateChangeCount();
}

void RenderStateSnapshot::ShutdownCache()
{
    g_currentSnapshot = nullptr;
    g_currentRecord = nullptr;
    g_spareSnapshot = nullptr;
    g_snapshotTable.reset();
}

const RenderStateSnapshot* RenderStateSnapshot::GetCurrent()
{
    return g_currentSnapshot;
}

size_t RenderStateSnapshot::GetTableSize()
{
    return g_snapshotTable != nullptr ? g_snapshotTable->size() : 0;
}
