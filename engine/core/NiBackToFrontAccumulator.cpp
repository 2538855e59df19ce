// Back-to-front sorting: the item list, the reusable sort arrays, the median-of-three quicksort
// and drawing from the farthest item down.
#include "engine/core/NiBackToFrontAccumulator.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/NiVisibleArray.h"

#include <utility>

#include "engine/core/NiGeometry.h"

NiImplementRTTI(NiBackToFrontAccumulator, NiAccumulator);

NiBackToFrontAccumulator::~NiBackToFrontAccumulator()
{
    NiFree(m_ppkItems);
    NiFree(m_pfDepths);
    m_kItems.RemoveAll();
}

NiObject* NiBackToFrontAccumulator::CreateClone(NiCloningProcess&)
{
    auto* clone = new NiBackToFrontAccumulator;
    return clone;
}

void NiBackToFrontAccumulator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAccumulator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBackToFrontAccumulator"));
}

void NiBackToFrontAccumulator::RegisterObjectArray(NiVisibleArray& visibleSet)
{
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        m_kItems.AddTail(&visibleSet.GetAt(i));
    }
}

float NiBackToFrontAccumulator::GetDepth(NiGeometry& geometry, const NiPoint3& viewDirection) const
{
    return viewDirection * geometry.GetWorldBound().GetCenter();
}

void NiBackToFrontAccumulator::Sort()
{
    const int32_t count = static_cast<int32_t>(m_kItems.GetSize());
    m_iNumItems = count;
    if (count == 0)
    {
        return;
    }
    if (count > m_iMaxItems)
    {
        NiFree(m_ppkItems);
        NiFree(m_pfDepths);
        m_iMaxItems = count;
        m_ppkItems = static_cast<NiGeometry**>(NiMalloc(sizeof(NiGeometry*) * static_cast<size_t>(count)));
        m_pfDepths = static_cast<float*>(NiMalloc(sizeof(float) * static_cast<size_t>(count)));
    }
    const NiPoint3 viewDirection =
        m_pkCamera != nullptr ? m_pkCamera->GetWorldDirection() : NiPoint3(1, 0, 0);
    int32_t i = 0;
    for (NiTListIterator pos = m_kItems.GetHeadPos(); pos != nullptr; pos = m_kItems.GetNextPos(pos), ++i)
    {
        NiGeometry* geometry = m_kItems.Get(pos);
        m_ppkItems[i] = geometry;
        m_pfDepths[i] = GetDepth(*geometry, viewDirection);
    }
    SortObjectsByDepth(0, count - 1);
}

void NiBackToFrontAccumulator::SortObjectsByDepth(int32_t left, int32_t right)
{
    while (left < right)
    {
        const int32_t middle = (left + right) / 2;
        float a = m_pfDepths[left];
        float b = m_pfDepths[middle];
        float c = m_pfDepths[right];
        if (a > b)
        {
            std::swap(a, b);
        }
        if (b > c)
        {
            std::swap(b, c);
        }
        if (a > b)
        {
            std::swap(a, b);
        }
        const float pivot = b;

        int32_t l = left;
        int32_t r = right;
        while (l <= r)
        {
            while (m_pfDepths[l] < pivot)
            {
                ++l;
            }
            while (m_pfDepths[r] > pivot)
            {
                --r;
            }
            if (l <= r)
            {
                std::swap(m_pfDepths[l], m_pfDepths[r]);
                std::swap(m_ppkItems[l], m_ppkItems[r]);
                ++l;
                --r;
            }
        }
        if (left < r)
        {
            SortObjectsByDepth(left, r);
        }
        left = l;
    }
}

void NiBackToFrontAccumulator::FinishAccumulating()
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        // The pass stays open; a later finish with a renderer draws what was registered.
        return;
    }
    Sort();
    m_iCurrItem = m_iNumItems;
    while (m_iCurrItem > 0)
    {
        NiGeometry* geometry = m_ppkItems[--m_iCurrItem];
        if (geometry == nullptr)
        {
            break;
        }
        geometry->RenderImmediate(renderer);
    }
    m_kItems.RemoveAll();
    NiAccumulator::FinishAccumulating();
}
