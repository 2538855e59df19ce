// The caching tri shape: cache validity, the world matrix write, the active range and cloning.
#include "render/shaders/CachingTriShape.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "render/shaders/CachedShaderState.h"
#include "render/shaders/GenericShader.h"

#include <algorithm>

NiImplementRTTI(CachingTriShape, NiTriShape);

void CachingTriShape::CopyShapeMembers(NiTriShape* source, CachingTriShape* dest, NiCloningProcess& cloning)
{
    // The tri shape's own copy step, reached through this class for a shape of the base kind.
    void (NiTriShape::*copy)(NiTriShape*, NiCloningProcess&) = &CachingTriShape::CopyMembers;
    (source->*copy)(dest, cloning);
}

CachingTriShape::~CachingTriShape()
{
    delete m_pkCachedState;
}

NiObject* CachingTriShape::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new CachingTriShape;
    CopyMembers(clone, cloning);
    return clone;
}

void CachingTriShape::SetMaterialNeedsUpdate(bool needsUpdate)
{
    if (needsUpdate)
    {
        m_iCacheState = kCacheInvalid;
    }
    NiTriShape::SetMaterialNeedsUpdate(needsUpdate);
}

void CachingTriShape::SetDefaultMaterialNeedsUpdateFlag(bool flag)
{
    NiTriShape::SetDefaultMaterialNeedsUpdateFlag(flag);
    if (flag)
    {
        m_iCacheState = kCacheInvalid;
    }
}

void CachingTriShape::UpdateWorldData()
{
    NiTriShape::UpdateWorldData();
    if (m_iCacheState == kCacheValid)
    {
        WriteWorldMatrix();
    }
}

void CachingTriShape::WriteWorldMatrix()
{
    float* registers = m_pkCachedState != nullptr ? m_pkCachedState->GetWorldTransformRegisters() : nullptr;
    if (registers == nullptr)
    {
        return;
    }
    const NiTransform& world = GetWorldTransform();
    for (int row = 0; row < 3; ++row)
    {
        registers[row * 4 + 0] = world.m_Rotate.GetEntry(row, 0) * world.m_fScale;
        registers[row * 4 + 1] = world.m_Rotate.GetEntry(row, 1) * world.m_fScale;
        registers[row * 4 + 2] = world.m_Rotate.GetEntry(row, 2) * world.m_fScale;
        registers[row * 4 + 3] =
            row == 0 ? world.m_Translate.x : (row == 1 ? world.m_Translate.y : world.m_Translate.z);
    }
}

NiGeometryBufferData* CachingTriShape::GetBufferData() const
{
    const NiGeometryData* data = GetModelData();
    return data != nullptr ? static_cast<NiGeometryBufferData*>(data->GetRendererData()) : nullptr;
}

// Worked out on each read: the buffers appear at the first draw, after the range was set.
void CachingTriShape::GetActiveRange(const NiGeometryBufferData* buffer, uint16_t& first,
                                     uint16_t& count) const
{
    const uint32_t start = GetFirstDrawnTriangle();
    if (buffer == nullptr)
    {
        first = 0;
        count = 0;
        return;
    }
    const uint32_t end = std::min<uint32_t>(buffer->GetTriCount(), start + GetDrawnTriangleCount());
    if (start < end)
    {
        first = static_cast<uint16_t>(start);
        count = static_cast<uint16_t>(end - start);
    }
    else
    {
        first = 0;
        count = 0;
    }
}

uint16_t CachingTriShape::GetActiveFirstTriangle() const
{
    uint16_t first = 0;
    uint16_t count = 0;
    GetActiveRange(GetBufferData(), first, count);
    return first;
}

uint16_t CachingTriShape::GetActiveTriangleCount() const
{
    uint16_t first = 0;
    uint16_t count = 0;
    GetActiveRange(GetBufferData(), first, count);
    return count;
}

bool CachingTriShape::RenderAndCache(NiDX9Renderer* renderer)
{
    if (renderer == nullptr)
    {
        return false;
    }
    m_iCacheState = kCacheInvalid;
    GenericShader::RequestCachedStateCapture(this, &m_pkCachedState);
    RenderImmediate(renderer);
    // A draw that never reached a generic shader's pass leaves the request behind: drop it.
    GenericShader::RequestCachedStateCapture(nullptr, nullptr);
    if (m_pkCachedState == nullptr)
    {
        return false;
    }
    m_iCacheState = kCacheValid;
    WriteWorldMatrix();
    return true;
}

bool CachingTriShape::RenderCached(NiDX9Renderer* renderer)
{
    if (m_iCacheState != kCacheValid || m_pkCachedState == nullptr)
    {
        return false;
    }
    return RenderWithCachedShaderState(renderer, m_pkCachedState, this);
}

CachingTriShape* CreateCachingTriShape(NiTriShape* shape)
{
    if (shape == nullptr || (shape->GetFlags() & NiAVObject::APP_CULLED_MASK) != 0)
    {
        return nullptr;
    }
    auto* copy = new CachingTriShape;
    NiCloningProcess cloning;
    CachingTriShape::CopyShapeMembers(shape, copy, cloning);
    return copy;
}

void ResetCachedShaderStates(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (auto* shape = NiDynamicCast(CachingTriShape, object))
    {
        shape->SetCacheState(CachingTriShape::kCacheInvalid);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ResetCachedShaderStates(node->GetAt(i));
        }
    }
}
