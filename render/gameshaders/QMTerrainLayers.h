// Terrain layers: one texture layer of a terrain mesh, a bag of maps, integers and floats with
// the rule that turns them into the texture-stage states of one terrain pass. The terrain build
// makes one per definition layer (CreateTerrainLayer), fills it, and hands the mesh's layers,
// sorted by order value, to the mesh's QMTerrainTexturingProperty; QMTerrainShader draws one pass
// per layer.
#pragma once

#include "engine/core/NiTexturingProperty.h"

#include <cstdint>
#include <memory>
#include <vector>

class NiBound;
class NiD3DPass;
class NiD3DTextureStage;
class NiDynamicEffectState;
class NiGeometry;
class NiGeometryBufferData;
class NiPropertyState;
class NiSkinInstance;
class NiTransform;
namespace plat::d3d9
{
struct Caps;
}

class IQMTerrainLayer
{
public:
    using Map = NiTexturingProperty::Map;

    virtual ~IQMTerrainLayer() = default;
    // Writes the stage states of the pass (plain set); always 0.
    virtual uint32_t SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry* geometry,
                               const NiSkinInstance* skin, NiGeometryBufferData* bufferData,
                               const NiPropertyState* propertyState, const NiDynamicEffectState* effectState,
                               const NiTransform& world, const NiBound& worldBound,
                               const plat::d3d9::Caps& caps) = 0;
    virtual int32_t GetSortOrder() const = 0;
    virtual void SetSortOrder(int32_t order) = 0;
    // The layer owns the maps it is given.
    virtual void AddMap(Map* map) = 0;
    virtual void SetMap(uint32_t index, Map* map) = 0;
    virtual Map* GetMap(uint32_t index) const = 0;
    virtual uint32_t GetMapCount() const = 0;
    virtual void AddInt(int32_t value) = 0;
    virtual void SetInt(uint32_t index, int32_t value) = 0;
    virtual int32_t GetInt(uint32_t index) const = 0;
    virtual uint32_t GetIntCount() const = 0;
    virtual void AddFloat(float value) = 0;
    virtual void SetFloat(uint32_t index, float value) = 0;
    virtual float GetFloat(uint32_t index) const = 0;
    virtual uint32_t GetFloatCount() const = 0;
};

class QMBaseTerrainLayer : public IQMTerrainLayer
{
public:
    QMBaseTerrainLayer() = default;
    ~QMBaseTerrainLayer() override;
    QMBaseTerrainLayer(const QMBaseTerrainLayer&) = delete;
    QMBaseTerrainLayer& operator=(const QMBaseTerrainLayer&) = delete;

    int32_t GetSortOrder() const override { return m_iOrder; }
    void SetSortOrder(int32_t order) override { m_iOrder = order; }
    void AddMap(Map* map) override;
    // Replaces (and deletes) the map at the index; an index at or past the count stores nothing
    // and leaves the given map with the caller.
    void SetMap(uint32_t index, Map* map) override;
    Map* GetMap(uint32_t index) const override;
    uint32_t GetMapCount() const override { return static_cast<uint32_t>(m_kMaps.size()); }
    // Past the count: Get answers 0, Set stores nothing.
    void AddInt(int32_t value) override { m_kInts.push_back(value); }
    void SetInt(uint32_t index, int32_t value) override;
    int32_t GetInt(uint32_t index) const override;
    uint32_t GetIntCount() const override { return static_cast<uint32_t>(m_kInts.size()); }
    void AddFloat(float value) override { m_kFloats.push_back(value); }
    void SetFloat(uint32_t index, float value) override;
    float GetFloat(uint32_t index) const override;
    uint32_t GetFloatCount() const override { return static_cast<uint32_t>(m_kFloats.size()); }

    // Clears every stage 0-7 the pass holds: no texture, colour and alpha disabled, results into
    // the current register.
    static void DisablePassStages(NiD3DPass* pass);
    // Binds the map to the stage with its own coordinate set; false (the stage left disabled)
    // when the stage, the map or its texture is missing.
    static bool BindMap(const Map* map, NiD3DTextureStage* stage);

protected:
    int32_t m_iOrder = 0;
    std::vector<Map*> m_kMaps;
    std::vector<int32_t> m_kInts;
    std::vector<float> m_kFloats;
};

class QMDefaultTerrainLayer : public QMBaseTerrainLayer
{
public:
    uint32_t SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry* geometry, const NiSkinInstance* skin,
                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                       const NiDynamicEffectState* effectState, const NiTransform& world,
                       const NiBound& worldBound, const plat::d3d9::Caps& caps) override;
    // Colour: m1 and m2 mixed by m3's alpha, times the vertex colour; alpha: m0's when the flag
    // is set (later passes), the vertex alpha when not (the first pass).
    virtual uint32_t SetupFourStageBlend(uint32_t useMaskAlpha, const Map* m0, const Map* m1, const Map* m2,
                                         const Map* m3, NiD3DTextureStage* s0, NiD3DTextureStage* s1,
                                         NiD3DTextureStage* s2, NiD3DTextureStage* s3);
    // Colour: m1 times the vertex colour; alpha as in the four-stage blend.
    virtual uint32_t SetupTwoStageBlend(uint32_t useMaskAlpha, const Map* m0, const Map* m1,
                                        NiD3DTextureStage* s0, NiD3DTextureStage* s1);
};

// The default blend plus a bump map (m4) perturbing an environment map (m5) where the device
// has six stages and luminance bump mapping.
class QMBumpMapTerrainLayer : public QMDefaultTerrainLayer
{
public:
    uint32_t SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry* geometry, const NiSkinInstance* skin,
                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                       const NiDynamicEffectState* effectState, const NiTransform& world,
                       const NiBound& worldBound, const plat::d3d9::Caps& caps) override;
};

// Water: a scrolling bump map (m1) perturbing an environment map (m3), blended over earlier
// layers by a mask (m0); a plain scrolling texture (m2) where bump mapping cannot run.
class QMWaterTerrainLayer : public QMBaseTerrainLayer
{
public:
    // Water sorts after the land layers of lower orders: the value is kept times 1000.
    void SetSortOrder(int32_t order) override;
    uint32_t SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry* geometry, const NiSkinInstance* skin,
                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                       const NiDynamicEffectState* effectState, const NiTransform& world,
                       const NiBound& worldBound, const plat::d3d9::Caps& caps) override;
};

// The layer class a terrain definition's shader name asks for (the default layer for any name
// not known, null included).
std::shared_ptr<IQMTerrainLayer> CreateTerrainLayer(const char* shaderName);

// The order of a mesh's layers: true when the first layer's order value is below the second's.
bool CompareTerrainLayerOrder(const std::shared_ptr<IQMTerrainLayer>& first,
                              const std::shared_ptr<IQMTerrainLayer>& second);

// The texturing property of terrain meshes: the mesh's layers in drawing order.
class QMTerrainTexturingProperty : public NiTexturingProperty
{
    NiDeclareRTTI;

public:
    using LayerVector = std::vector<std::shared_ptr<IQMTerrainLayer>>;

    QMTerrainTexturingProperty();
    ~QMTerrainTexturingProperty() override;

    LayerVector& GetLayers() { return m_kLayers; }
    const LayerVector& GetLayers() const { return m_kLayers; }
    void AddLayer(std::shared_ptr<IQMTerrainLayer> layer) { m_kLayers.push_back(std::move(layer)); }
    // Stable sort by CompareTerrainLayerOrder: equal orders keep the order they were added in.
    void SortLayers();

    NiObject* CreateClone(NiCloningProcess& cloning) override;

private:
    LayerVector m_kLayers;
};

NiSmartPointer(QMTerrainTexturingProperty);
