// A triangle shape that carries a cached shader state: it writes its world matrix straight into
// the record whenever its world transform changes, and gives the replay its buffers and active
// triangle range. `RenderAndCache` draws it once through its shader and records the state.
#pragma once

#include "engine/core/NiTriShape.h"

#include <cstdint>

class CachedShaderState;
class NiAVObject;
class NiDX9Renderer;
class NiGeometryBufferData;

class CachingTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    static constexpr int32_t kCacheInvalid = 0;
    static constexpr int32_t kCacheValid = 1;

    CachingTriShape() = default;
    explicit CachingTriShape(NiTriShapeData* data) : NiTriShape(data) {}
    ~CachingTriShape() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void SetMaterialNeedsUpdate(bool needsUpdate) override;
    void SetDefaultMaterialNeedsUpdateFlag(bool flag) override;
    void UpdateWorldData() override;

    int32_t GetCacheState() const { return m_iCacheState; }
    void SetCacheState(int32_t state) { m_iCacheState = state; }
    CachedShaderState* GetCachedState() const { return m_pkCachedState; }

    // Draws the shape through the renderer with its own shader and records that draw as its cached
    // state; true (and the cache valid, the world matrix written) when a state was recorded.
    bool RenderAndCache(NiDX9Renderer* renderer);
    // Replays the cached state; false when the cache is not valid or the replay drew nothing.
    bool RenderCached(NiDX9Renderer* renderer);

    // The renderer's buffers of the shape's data, none before its first draw.
    NiGeometryBufferData* GetBufferData() const;
    // (first, count) clipped to the buffer's triangles; (0, 0) when nothing of it exists.
    uint16_t GetActiveFirstTriangle() const;
    uint16_t GetActiveTriangleCount() const;
    // Both at once, against the buffers the caller already looked up.
    void GetActiveRange(const NiGeometryBufferData* buffer, uint16_t& first, uint16_t& count) const;

    // Writes the world transform into the cached state's world registers, when both exist.
    void WriteWorldMatrix();

    // Gives `dest` the members a duplicate of `source` takes over from it.
    static void CopyShapeMembers(NiTriShape* source, CachingTriShape* dest, NiCloningProcess& cloning);

private:
    int32_t m_iCacheState = kCacheInvalid;
    CachedShaderState* m_pkCachedState = nullptr;
};

NiSmartPointer(CachingTriShape);

// A caching copy of the shape (members as a clone copies them, cache not valid); none for a
// hidden shape.
CachingTriShape* CreateCachingTriShape(NiTriShape* shape);
// Marks every caching tri shape of the tree not valid.
void ResetCachedShaderStates(NiAVObject* object);
