// Screen geometry data: the element pool, element slots, their stream fields with size checks
// against the bytes present, comparison and viewer lines.
#include "engine/scene/NiScreenGeometryData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

NiImplementRTTI(NiScreenGeometryData, NiTriShapeData);

namespace
{
constexpr uint32_t kFirstBlockSize = 8;

struct ElementPool
{
    std::vector<std::unique_ptr<NiScreenGeometryData::ScreenElement[]>> m_blocks;
    std::vector<NiScreenGeometryData::ScreenElement*> m_free;
    uint32_t m_blockSize = kFirstBlockSize;
    uint32_t m_taken = 0;
};

// Guards the pool slot and the pool itself.
std::mutex s_poolSlotMutex;
ElementPool* s_pool = nullptr;

template <class T> T* CopyArray(const T* source, size_t count, bool& failed)
{
    if (source == nullptr || count == 0)
    {
        return nullptr;
    }
    T* copy = static_cast<T*>(NiMalloc(sizeof(T) * count));
    if (copy == nullptr)
    {
        failed = true;
        return nullptr;
    }
    std::memcpy(static_cast<void*>(copy), source, sizeof(T) * count);
    return copy;
}

// Reads `count` elements of `floatsEach` floats into a new block; null (and the load marked
// corrupt) when the input is shorter than the array.
template <class T> T* ReadArray(NiStream& stream, uint64_t count, uint32_t floatsEach)
{
    const uint64_t bytes = count * sizeof(T);
    if (count == 0 || bytes > stream.GetRemainingInput())
    {
        if (count != 0)
        {
            stream.MarkCorrupt();
        }
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(static_cast<size_t>(bytes)));
    if (array == nullptr)
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    stream.ReadArray(reinterpret_cast<float*>(array), static_cast<uint32_t>(count * floatsEach));
    return array;
}

template <class T> bool SameArrays(const T* a, const T* b, size_t count)
{
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    return a == nullptr || count == 0 || std::memcmp(a, b, sizeof(T) * count) == 0;
}
} // namespace

void NiScreenGeometryData::ScreenElement::Reset()
{
    NiFree(m_pkVertex);
    NiFree(m_pkColor);
    NiFree(m_pkTexture);
    m_pkVertex = nullptr;
    m_pkColor = nullptr;
    m_pkTexture = nullptr;
    m_usNumVertices = 0;
    m_usNumTextureSets = 0;
}

void NiScreenGeometryData::CreateElementPool()
{
    std::lock_guard<std::mutex> slot(s_poolSlotMutex);
    if (s_pool == nullptr)
    {
        s_pool = new ElementPool;
    }
}

void NiScreenGeometryData::DestroyElementPool()
{
    std::lock_guard<std::mutex> slot(s_poolSlotMutex);
    if (s_pool == nullptr)
    {
        return;
    }
    // Elements still held by live data would be left dangling: their blocks are kept instead.
    if (s_pool->m_taken != 0)
    {
        for (auto& block : s_pool->m_blocks)
        {
            (void)block.release();
        }
    }
    delete s_pool;
    s_pool = nullptr;
}

NiScreenGeometryData::ScreenElement* NiScreenGeometryData::TakeElement()
{
    std::lock_guard<std::mutex> slot(s_poolSlotMutex);
    if (s_pool == nullptr)
    {
        return nullptr;
    }
    ElementPool& pool = *s_pool;
    if (pool.m_free.empty())
    {
        std::unique_ptr<ScreenElement[]> block(new (std::nothrow) ScreenElement[pool.m_blockSize]);
        if (block == nullptr)
        {
            return nullptr;
        }
        // Pushed in reverse so that elements leave the block in address order.
        for (uint32_t i = pool.m_blockSize; i-- > 0;)
        {
            block[i].m_bPooled = true;
            pool.m_free.push_back(&block[i]);
        }
        pool.m_blocks.push_back(std::move(block));
        pool.m_blockSize *= 2;
    }
    ScreenElement* element = pool.m_free.back();
    pool.m_free.pop_back();
    element->m_bPooled = false;
    ++pool.m_taken;
    return element;
}

void NiScreenGeometryData::ReturnElement(ScreenElement* element)
{
    if (element == nullptr)
    {
        return;
    }
    element->Reset();
    std::lock_guard<std::mutex> slot(s_poolSlotMutex);
    if (s_pool == nullptr || element->m_bPooled)
    {
        return;
    }
    element->m_bPooled = true;
    s_pool->m_free.push_back(element);
    --s_pool->m_taken;
}

uint32_t NiScreenGeometryData::GetFreeElementCount()
{
    std::lock_guard<std::mutex> slot(s_poolSlotMutex);
    return s_pool != nullptr ? static_cast<uint32_t>(s_pool->m_free.size()) : 0u;
}

NiScreenGeometryData::NiScreenGeometryData() = default;

NiScreenGeometryData::~NiScreenGeometryData()
{
    for (uint32_t i = 0; i < m_kScreenElements.GetSize(); ++i)
    {
        ReturnElement(m_kScreenElements.GetAt(i));
    }
    m_kScreenElements.RemoveAll();
}

bool NiScreenGeometryData::SetElement(uint32_t index, uint16_t vertices, const NiPoint2* positions,
                                      const NiColorA* colors, uint16_t textureSets, const NiPoint2* textures)
{
    if (vertices == 0)
    {
        RemoveElement(index);
        return true;
    }
    ScreenElement* element = TakeElement();
    if (element == nullptr)
    {
        return false;
    }
    bool failed = false;
    element->m_usNumVertices = vertices;
    element->m_usNumTextureSets = textures != nullptr ? textureSets : 0;
    element->m_pkVertex = CopyArray(positions, vertices, failed);
    element->m_pkColor = CopyArray(colors, vertices, failed);
    element->m_pkTexture = CopyArray(textures, size_t{vertices} * element->m_usNumTextureSets, failed);
    ScreenElement* replaced = m_kScreenElements.GetAt(index);
    if (failed || !m_kScreenElements.SetAtGrow(index, element))
    {
        ReturnElement(element);
        return false;
    }
    ReturnElement(replaced);
    return true;
}

void NiScreenGeometryData::RemoveElement(uint32_t index)
{
    if (index >= m_kScreenElements.GetSize())
    {
        return;
    }
    ReturnElement(m_kScreenElements.GetAt(index));
    m_kScreenElements.RemoveAt(index);
}

const NiScreenGeometryData::ScreenElement* NiScreenGeometryData::GetElement(uint32_t index) const
{
    return m_kScreenElements.GetAt(index);
}

void NiScreenGeometryData::LoadBinary(NiStream& stream)
{
    NiTriShapeData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    uint8_t pixelAccurate = 0;
    stream.Read(pixelAccurate);
    m_bPixelAccurate = pixelAccurate != 0;
    uint32_t count = 0;
    stream.Read(count);
    // The slot array is 16-bit, and every element takes at least its two-byte vertex count.
    if (stream.IsCorrupt() || count > 0xFFFF || count > stream.GetRemainingInput() / 2u ||
        !m_kScreenElements.SetSize(count))
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t e = 0; e < count; ++e)
    {
        uint16_t vertices = 0;
        stream.Read(vertices);
        if (stream.IsCorrupt())
        {
            return;
        }
        if (vertices == 0)
        {
            // Keeps the used size at the stored count even when the last slots are empty.
            m_kScreenElements.SetAt(e, nullptr);
            continue;
        }
        ScreenElement* element = TakeElement();
        if (element == nullptr)
        {
            stream.MarkCorrupt();
            return;
        }
        m_kScreenElements.SetAt(e, element);
        element->m_usNumVertices = vertices;
        uint8_t hasVertices = 0;
        stream.Read(hasVertices);
        if (hasVertices != 0)
        {
            element->m_pkVertex = ReadArray<NiPoint2>(stream, vertices, 2);
        }
        uint8_t hasColors = 0;
        stream.Read(hasColors);
        if (hasColors != 0 && !stream.IsCorrupt())
        {
            element->m_pkColor = ReadArray<NiColorA>(stream, vertices, 4);
        }
        uint16_t sets = 0;
        stream.Read(sets);
        if (stream.IsCorrupt())
        {
            return;
        }
        element->m_usNumTextureSets = sets;
        element->m_pkTexture = ReadArray<NiPoint2>(stream, uint64_t{vertices} * sets, 2);
        if (stream.IsCorrupt())
        {
            return;
        }
    }
}

void NiScreenGeometryData::SaveBinary(NiStream& stream)
{
    NiTriShapeData::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bPixelAccurate ? 1 : 0));
    const uint32_t count = m_kScreenElements.GetSize();
    stream.Write(count);
    for (uint32_t e = 0; e < count; ++e)
    {
        const ScreenElement* element = m_kScreenElements.GetAt(e);
        const uint16_t vertices = element != nullptr ? element->m_usNumVertices : 0;
        stream.Write(vertices);
        if (vertices == 0)
        {
            continue;
        }
        stream.Write(static_cast<uint8_t>(element->m_pkVertex != nullptr ? 1 : 0));
        if (element->m_pkVertex != nullptr)
        {
            stream.WriteArray(&element->m_pkVertex[0].x, 2u * vertices);
        }
        stream.Write(static_cast<uint8_t>(element->m_pkColor != nullptr ? 1 : 0));
        if (element->m_pkColor != nullptr)
        {
            stream.WriteArray(&element->m_pkColor[0].r, 4u * vertices);
        }
        const uint16_t sets = element->m_pkTexture != nullptr ? element->m_usNumTextureSets : 0;
        stream.Write(sets);
        if (sets != 0)
        {
            stream.WriteArray(&element->m_pkTexture[0].x, 2u * vertices * sets);
        }
    }
}

bool NiScreenGeometryData::IsEqual(NiObject* object)
{
    if (!NiTriShapeData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiScreenGeometryData*>(object);
    if (m_bPixelAccurate != other->m_bPixelAccurate ||
        m_kScreenElements.GetEffectiveSize() != other->m_kScreenElements.GetEffectiveSize() ||
        m_kScreenElements.GetSize() != other->m_kScreenElements.GetSize())
    {
        return false;
    }
    for (uint32_t e = 0; e < m_kScreenElements.GetSize(); ++e)
    {
        const ScreenElement* mine = m_kScreenElements.GetAt(e);
        const ScreenElement* theirs = other->m_kScreenElements.GetAt(e);
        if (mine == nullptr || theirs == nullptr)
        {
            if (mine != theirs)
            {
                return false;
            }
            continue;
        }
        const size_t vertices = mine->m_usNumVertices;
        if (mine->m_usNumVertices != theirs->m_usNumVertices ||
            mine->m_usNumTextureSets != theirs->m_usNumTextureSets ||
            !SameArrays(mine->m_pkVertex, theirs->m_pkVertex, vertices) ||
            !SameArrays(mine->m_pkColor, theirs->m_pkColor, vertices) ||
            !SameArrays(mine->m_pkTexture, theirs->m_pkTexture, vertices * mine->m_usNumTextureSets))
        {
            return false;
        }
    }
    return true;
}

void NiScreenGeometryData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriShapeData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenGeometryData"));
    NiAddViewerString(strings, NiGetViewerString("m_bPixelAccurate", m_bPixelAccurate));
    NiAddViewerString(strings, NiGetViewerString("Num Elements", m_kScreenElements.GetEffectiveSize()));
}
