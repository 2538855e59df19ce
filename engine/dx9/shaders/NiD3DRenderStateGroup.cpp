// Render-state groups: two doubly linked lists of pooled nodes, new nodes at the head.
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"

#include "engine/dx9/shaders/NiD3DObjectPool.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"

NiD3DObjectPool<NiD3DRenderStateGroup>* NiD3DRenderStateGroup::ms_pkGroupPool = nullptr;
NiD3DObjectPool<NiD3DRenderStateGroup::Node>* NiD3DRenderStateGroup::ms_pkNodePool = nullptr;
NiDX9Renderer* NiD3DRenderStateGroup::ms_pkRenderer = nullptr;
NiDX9RenderState* NiD3DRenderStateGroup::ms_pkRenderState = nullptr;

NiD3DRenderStateGroup::~NiD3DRenderStateGroup()
{
    ReturnNodes();
}

void NiD3DRenderStateGroup::CreatePools()
{
    if (ms_pkGroupPool == nullptr)
    {
        ms_pkGroupPool = new NiD3DObjectPool<NiD3DRenderStateGroup>(8);
    }
    if (ms_pkNodePool == nullptr)
    {
        ms_pkNodePool = new NiD3DObjectPool<Node>(16);
    }
}

void NiD3DRenderStateGroup::DestroyPools()
{
    // Groups still hold nodes; emptying them first keeps their destructors off the node pool.
    NiD3DObjectPool<NiD3DRenderStateGroup>* groups = ms_pkGroupPool;
    ms_pkGroupPool = nullptr;
    NiD3DObjectPool<Node>* nodes = ms_pkNodePool;
    ms_pkNodePool = nullptr;
    delete groups;
    delete nodes;
}

void NiD3DRenderStateGroup::SetRenderer(NiDX9Renderer* renderer, NiDX9RenderState* renderState)
{
    ms_pkRenderer = renderer;
    ms_pkRenderState = renderState;
}

NiD3DRenderStateGroup* NiD3DRenderStateGroup::GetFreeRenderStateGroup()
{
    if (ms_pkGroupPool == nullptr)
    {
        return nullptr;
    }
    NiD3DRenderStateGroup* group = ms_pkGroupPool->Take();
    group->m_bPooled = true;
    return group;
}

void NiD3DRenderStateGroup::ReleaseRenderStateGroup(NiD3DRenderStateGroup* group)
{
    if (group == nullptr)
    {
        return;
    }
    if (!group->m_bPooled)
    {
        delete group;
        return;
    }
    group->ReturnNodes();
    if (ms_pkGroupPool != nullptr)
    {
        ms_pkGroupPool->Return(group);
    }
}

void NiD3DRenderStateGroup::ReturnNodes()
{
    for (Node** list : {&m_pkRenderStates, &m_pkSavedRenderStates})
    {
        Node* node = *list;
        while (node != nullptr)
        {
            Node* next = node->m_pkNext;
            node->m_pkNext = nullptr;
            node->m_pkPrev = nullptr;
            if (ms_pkNodePool != nullptr)
            {
                ms_pkNodePool->Return(node);
            }
            node = next;
        }
        *list = nullptr;
    }
    m_uiStateCount = 0;
    m_uiSavedStateCount = 0;
}

NiD3DRenderStateGroup::Node* NiD3DRenderStateGroup::Find(uint32_t state, bool& saved) const
{
    for (Node* node = m_pkRenderStates; node != nullptr; node = node->m_pkNext)
    {
        if (node->m_uiState == state)
        {
            saved = false;
            return node;
        }
    }
    for (Node* node = m_pkSavedRenderStates; node != nullptr; node = node->m_pkNext)
    {
        if (node->m_uiState == state)
        {
            saved = true;
            return node;
        }
    }
    return nullptr;
}

void NiD3DRenderStateGroup::Unlink(Node* node, bool saved)
{
    Node*& head = saved ? m_pkSavedRenderStates : m_pkRenderStates;
    if (node->m_pkPrev != nullptr)
    {
        node->m_pkPrev->m_pkNext = node->m_pkNext;
    }
    else
    {
        head = node->m_pkNext;
    }
    if (node->m_pkNext != nullptr)
    {
        node->m_pkNext->m_pkPrev = node->m_pkPrev;
    }
    node->m_pkNext = nullptr;
    node->m_pkPrev = nullptr;
    --(saved ? m_uiSavedStateCount : m_uiStateCount);
}

void NiD3DRenderStateGroup::PushHead(Node* node, bool saved)
{
    Node*& head = saved ? m_pkSavedRenderStates : m_pkRenderStates;
    node->m_pkPrev = nullptr;
    node->m_pkNext = head;
    if (head != nullptr)
    {
        head->m_pkPrev = node;
    }
    head = node;
    ++(saved ? m_uiSavedStateCount : m_uiStateCount);
}

void NiD3DRenderStateGroup::SetRenderState(uint32_t state, uint32_t value, bool save)
{
    bool inSaved = false;
    Node* node = Find(state, inSaved);
    if (node == nullptr)
    {
        if (ms_pkNodePool == nullptr)
        {
            return;
        }
        node = ms_pkNodePool->Take();
        node->m_uiState = state;
        node->m_uiValue = value;
        PushHead(node, save);
        return;
    }
    node->m_uiValue = value;
    if (inSaved == save)
    {
        return;
    }
    Unlink(node, inSaved);
    PushHead(node, save);
}

void NiD3DRenderStateGroup::RemoveRenderState(uint32_t state)
{
    bool inSaved = false;
    Node* node = Find(state, inSaved);
    if (node == nullptr)
    {
        return;
    }
    Unlink(node, inSaved);
    if (ms_pkNodePool != nullptr)
    {
        ms_pkNodePool->Return(node);
    }
}

bool NiD3DRenderStateGroup::GetRenderState(uint32_t state, uint32_t& value, bool& saved) const
{
    const Node* node = Find(state, saved);
    if (node == nullptr)
    {
        return false;
    }
    value = node->m_uiValue;
    return true;
}

void NiD3DRenderStateGroup::SetRenderStates() const
{
    if (ms_pkRenderState == nullptr)
    {
        return;
    }
    for (const Node* node = m_pkRenderStates; node != nullptr; node = node->m_pkNext)
    {
        ms_pkRenderState->SetRenderState(node->m_uiState, node->m_uiValue);
    }
    for (const Node* node = m_pkSavedRenderStates; node != nullptr; node = node->m_pkNext)
    {
        ms_pkRenderState->SetRenderStateSaved(node->m_uiState, node->m_uiValue);
    }
}

void NiD3DRenderStateGroup::RestoreRenderStates() const
{
    if (ms_pkRenderState == nullptr)
    {
        return;
    }
    for (const Node* node = m_pkSavedRenderStates; node != nullptr; node = node->m_pkNext)
    {
        ms_pkRenderState->RestoreRenderState(node->m_uiState);
    }
}
