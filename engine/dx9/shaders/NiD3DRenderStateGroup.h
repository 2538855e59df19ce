// A small set of render states that a shader or a pass applies before drawing. Plain states are
// set and left; saved states are put back afterwards to what the device had before.
#pragma once

#include <cstdint>

class NiDX9Renderer;
class NiDX9RenderState;
template <class T> class NiD3DObjectPool;

class NiD3DRenderStateGroup
{
public:
    struct Node
    {
        uint32_t m_uiState = 0;
        uint32_t m_uiValue = 0;
        Node* m_pkNext = nullptr;
        Node* m_pkPrev = nullptr;
    };

    NiD3DRenderStateGroup() = default;
    ~NiD3DRenderStateGroup();
    NiD3DRenderStateGroup(const NiD3DRenderStateGroup&) = delete;
    NiD3DRenderStateGroup& operator=(const NiD3DRenderStateGroup&) = delete;

    static NiD3DRenderStateGroup* GetFreeRenderStateGroup();
    static void ReleaseRenderStateGroup(NiD3DRenderStateGroup* group);

    void SetRenderState(uint32_t state, uint32_t value, bool save);
    void RemoveRenderState(uint32_t state);
    bool GetRenderState(uint32_t state, uint32_t& value, bool& saved) const;

    uint32_t GetStateCount() const { return m_uiStateCount; }
    uint32_t GetSavedStateCount() const { return m_uiSavedStateCount; }
    const Node* GetStates() const { return m_pkRenderStates; }
    const Node* GetSavedStates() const { return m_pkSavedRenderStates; }
    bool IsPooled() const { return m_bPooled; }

    // Through the render-state manager the shader system is bound to.
    void SetRenderStates() const;
    void RestoreRenderStates() const;

    // Module state, made and destroyed with the library's static data.
    static void CreatePools();
    static void DestroyPools();
    static NiD3DObjectPool<NiD3DRenderStateGroup>* GetGroupPool() { return ms_pkGroupPool; }
    static NiD3DObjectPool<Node>* GetNodePool() { return ms_pkNodePool; }
    static void SetRenderer(NiDX9Renderer* renderer, NiDX9RenderState* renderState);

private:
    Node* Find(uint32_t state, bool& saved) const;
    void Unlink(Node* node, bool saved);
    void PushHead(Node* node, bool saved);
    void ReturnNodes();

    bool m_bPooled = false;
    uint32_t m_uiStateCount = 0;
    Node* m_pkRenderStates = nullptr;
    uint32_t m_uiSavedStateCount = 0;
    Node* m_pkSavedRenderStates = nullptr;

    static NiD3DObjectPool<NiD3DRenderStateGroup>* ms_pkGroupPool;
    static NiD3DObjectPool<Node>* ms_pkNodePool;
    static NiDX9Renderer* ms_pkRenderer;
    static NiDX9RenderState* ms_pkRenderState;
};
