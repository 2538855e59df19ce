// The texture-stage and sampler states of one texture stage, in fixed arrays with presence bytes:
// a saved set (put back after the pass) and a plain set (left as set).
#pragma once

#include <cstdint>

class NiDX9RenderState;
template <class T> class NiD3DObjectPool;

class NiD3DTextureStageGroup
{
public:
    static constexpr uint32_t kStageStates = 33;
    static constexpr uint32_t kSamplerStates = 14;

    template <uint32_t N> struct StateSet
    {
        static_assert(N <= 64);
        uint32_t m_uiCount = 0;
        uint32_t m_auiValues[N] = {};
        bool m_abValid[N] = {};
        // The presence bytes as bits, so that applying a set visits only the states it holds.
        uint64_t m_uiPresent = 0;

        void Clear()
        {
            m_uiCount = 0;
            m_uiPresent = 0;
            for (bool& valid : m_abValid)
            {
                valid = false;
            }
        }
        void Add(uint32_t index, uint32_t value)
        {
            if (!m_abValid[index])
            {
                m_abValid[index] = true;
                m_uiPresent |= uint64_t{1} << index;
                ++m_uiCount;
            }
            m_auiValues[index] = value;
        }
        void Remove(uint32_t index)
        {
            if (m_abValid[index])
            {
                m_abValid[index] = false;
                m_uiPresent &= ~(uint64_t{1} << index);
                --m_uiCount;
            }
        }
    };

    static NiD3DTextureStageGroup* GetFreeStageGroup();
    static void ReleaseStageGroup(NiD3DTextureStageGroup* group);

    void SetStageState(uint32_t state, uint32_t value, bool save);
    void RemoveStageState(uint32_t state);
    bool GetStageState(uint32_t state, uint32_t& value, bool& saved) const;
    void SetSamplerState(uint32_t index, uint32_t value);
    void RemoveSamplerState(uint32_t index);
    bool GetSamplerState(uint32_t index, uint32_t& value, bool& saved, bool& third) const;
    void ClearStageStates();
    void ClearSamplerStates();

    uint32_t SetStageStates(uint32_t stage) const;
    uint32_t SetSamplerStates(uint32_t stage) const;
    uint32_t RestoreStageStates(uint32_t stage) const;
    uint32_t RestoreSamplerStates(uint32_t stage) const;

    uint32_t GetSavedStageStateCount() const { return m_kSavedStages.m_uiCount; }
    uint32_t GetStageStateCount() const { return m_kStages.m_uiCount; }
    uint32_t GetSavedSamplerStateCount() const { return m_kSavedSamplers.m_uiCount; }
    uint32_t GetSamplerStateCount() const { return m_kSamplers.m_uiCount; }
    uint32_t GetThirdSamplerCount() const { return m_kThirdSamplers.m_uiCount; }
    bool IsPooled() const { return m_bPooled; }

    static void CreatePool();
    static void DestroyPool();
    static NiD3DObjectPool<NiD3DTextureStageGroup>* GetPool() { return ms_pkPool; }
    static void SetRenderState(NiDX9RenderState* renderState) { ms_pkRenderState = renderState; }
    static NiDX9RenderState* GetRenderState() { return ms_pkRenderState; }

private:
    bool m_bPooled = false;
    StateSet<kStageStates> m_kSavedStages;
    StateSet<kStageStates> m_kStages;
    StateSet<kSamplerStates> m_kSavedSamplers;
    StateSet<kSamplerStates> m_kSamplers;
    StateSet<kSamplerStates> m_kThirdSamplers;

    static NiD3DObjectPool<NiD3DTextureStageGroup>* ms_pkPool;
    static NiDX9RenderState* ms_pkRenderState;
};
