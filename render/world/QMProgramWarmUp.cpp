// The warm-up draw of the world's shaders into a target of its own, made during the world's load.
#include "render/world/QMProgramWarmUp.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiColor.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/components/SpriteBatch.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "render/terrain/TerrainLayerBuild.h"
#include "render/terrain/TerrainTriShape.h"
#include "render/world/QMDrawLists.h"
#include "render/world/SpriteArtInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kWarmUpTargetSize = 4;
// The maps of a layer the terrain build fills: the blend mask, then the description's textures.
constexpr uint32_t kLandTextures = 3;
constexpr uint32_t kWaterTextures = 3;
constexpr uint32_t kBumpTextures = 5;
// Water's environment map takes its coordinates one of five ways (0 to 4), as its data says.
constexpr int32_t kLastEnvironmentMode = 4;

struct QuadArrays
{
    NiPoint3* positions = nullptr;
    NiColorA* colours = nullptr;
    NiPoint2* coordinates = nullptr;
    uint16_t* indices = nullptr;
};

// One quad's NiMalloc arrays, as the shapes adopt them, with `sets` coordinate sets.
QuadArrays MakeQuadArrays(uint16_t sets)
{
    QuadArrays quad;
    quad.positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
    quad.colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * 4));
    quad.coordinates = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4 * sets));
    quad.indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
    for (uint16_t i = 0; i < 4; ++i)
    {
        quad.positions[i] = NiPoint3(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.0f);
        quad.colours[i] = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (uint16_t i = 0; i < 4 * sets; ++i)
        quad.coordinates[i] = NiPoint2(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1));
    constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(quad.indices, kQuadIndices, sizeof kQuadIndices);
    return quad;
}

// The vertex layout of the mobile shapes: positions, colours and one coordinate set.
NiTriShape* MakeMobileQuad()
{
    const QuadArrays quad = MakeQuadArrays(1);
    return new NiTriShape(4, quad.positions, nullptr, quad.colours, quad.coordinates, 1, 0, 2, quad.indices);
}

NiPointer<NiSourceTexture> MakeWhiteTexture()
{
    const NiPointer<NiPixelData> pixels = new NiPixelData(2, 2, NiPixelFormat::RGBA32, 1, 1);
    if (!pixels->IsValid())
        return nullptr;
    std::memset(pixels->GetPixels(), 0xFF, 2 * 2 * 4);
    return NiSourceTexture::Create(pixels);
}

// A foliage batch of one sprite, built as the draw lists build theirs.
NiNode* MakeFoliageBatch(SpriteArtInfo& record, QMSceneGraph::tObjectDrawList& batch)
{
    record.alwaysShown = 1;
    batch.geometryKind = 1;
    batch.Add(&record);
    return BuildSpriteBatchNode(batch);
}

// A terrain layer of the class the name asks for, with a mask, `textures` texture maps and, for
// water, the way its environment map takes its coordinates.
std::shared_ptr<IQMTerrainLayer> MakeTerrainLayer(const char* shaderName, uint32_t textures,
                                                  NiSourceTexture* mask, int32_t environmentMode)
{
    std::shared_ptr<IQMTerrainLayer> layer = CreateTerrainLayerByShaderName(shaderName);
    layer->AddMap(new NiTexturingProperty::Map(mask, 1, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                               NiTexturingProperty::FILTER_BILERP));
    for (uint32_t i = 0; i < textures; ++i)
        layer->AddMap(CreateTerrainLayerTextureMap(nullptr));
    layer->AddInt(environmentMode);
    layer->AddInt(0);
    return layer;
}

// A terrain quad whose two passes run the layer class first and after another layer.
TerrainTriShape* MakeTerrainQuad(const char* shaderName, uint32_t textures, NiSourceTexture* mask,
                                 int32_t environmentMode = 0)
{
    const QuadArrays quad = MakeQuadArrays(2);
    auto* data =
        new NiTriShapeData(4, quad.positions, nullptr, quad.colours, quad.coordinates, 2, 0, 2, quad.indices);
    auto* shape = new TerrainTriShape(data);
    auto* texturing = new QMTerrainTexturingProperty;
    texturing->AddLayer(MakeTerrainLayer(shaderName, textures, mask, environmentMode));
    texturing->AddLayer(MakeTerrainLayer(shaderName, textures, mask, environmentMode));
    DressTerrainShape(*shape, texturing);
    return shape;
}

// The shapes drawn and, for the time of the draw, the mobile cache's texture slot filled.
class WarmUpScene
{
public:
    explicit WarmUpScene(NiSourceTexture* texture) : m_root(new NiNode)
    {
        if (MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance())
        {
            NiTexturingProperty* const texturing = cache->GetTexturingProperty();
            m_mobileMap = texturing != nullptr ? texturing->GetShaderMap(0) : nullptr;
        }
        if (m_mobileMap != nullptr)
        {
            m_keptMobileTexture = m_mobileMap->GetTexture();
            m_mobileMap->SetTexture(texture);
            for (const bool translucent : {false, true})
            {
                NiTriShape* const sprite = MakeMobileQuad();
                DressMobSpriteShape(*sprite, translucent);
                Add(sprite);
            }
            NiTriShape* const shadow = MakeMobileQuad();
            DressMobShadowShape(*shadow);
            Add(shadow);
        }
        if (NiNode* const foliage = MakeFoliageBatch(m_foliageRecord, m_foliageBatch))
        {
            m_root->AttachChild(foliage, true);
            m_shapes.emplace_back(m_foliageBatch.geometry);
        }
        Add(MakeTerrainQuad("QMDefaultTerrainLayer", kLandTextures, texture));
        for (int32_t mode = 0; mode <= kLastEnvironmentMode; ++mode)
            Add(MakeTerrainQuad("QMWaterTerrainLayer", kWaterTextures, texture, mode));
        Add(MakeTerrainQuad("QMBumpMapTerrainLayer", kBumpTextures, texture));
        m_root->Update(0.0f);
        m_root->UpdateProperties();
        m_root->UpdateEffects();
    }

    ~WarmUpScene()
    {
        if (m_mobileMap != nullptr)
            m_mobileMap->SetTexture(m_keptMobileTexture);
    }

    WarmUpScene(const WarmUpScene&) = delete;
    WarmUpScene& operator=(const WarmUpScene&) = delete;

    void Draw(NiRenderer* renderer) const
    {
        for (const NiPointer<NiGeometry>& shape : m_shapes)
        {
            // The shapes' own draws want an owner; the programs follow from the engine's.
            NiGeometry* const geometry = shape;
            if (NiIsKindOfClass(NiTriShape, geometry))
                static_cast<NiTriShape*>(geometry)->NiTriShape::RenderImmediate(renderer);
        }
    }

    void KeepShaders(WarmedWorldShaders& kept) const
    {
        for (const NiPointer<NiGeometry>& shape : m_shapes)
            kept.Keep(shape->GetShaderFromMaterial());
    }

private:
    void Add(NiTriShape* shape)
    {
        m_root->AttachChild(shape, true);
        m_shapes.emplace_back(shape);
    }

    NiPointer<NiNode> m_root;
    std::vector<NiPointer<NiGeometry>> m_shapes;
    SpriteArtInfo m_foliageRecord;
    QMSceneGraph::tObjectDrawList m_foliageBatch;
    NiTexturingProperty::Map* m_mobileMap = nullptr;
    NiPointer<NiTexture> m_keptMobileTexture;
};
} // namespace

WarmedWorldShaders::WarmedWorldShaders() = default;

WarmedWorldShaders::~WarmedWorldShaders() = default;

void WarmedWorldShaders::Keep(NiShader* shader)
{
    if (shader != nullptr && std::find(m_shaders.begin(), m_shaders.end(), shader) == m_shaders.end())
        m_shaders.emplace_back(shader);
}

void WarmedWorldShaders::Clear()
{
    m_shaders.clear();
}

bool WarmUpWorldPrograms(NiRenderer* renderer, WarmedWorldShaders* kept)
{
    if (renderer == nullptr)
        return false;
    const NiPointer<NiSourceTexture> texture = MakeWhiteTexture();
    const NiPointer<NiRenderedTexture> target = NiRenderedTexture::Create(
        renderer, kWarmUpTargetSize, kWarmUpTargetSize, NiTexture::FormatPrefs(), 0);
    if (texture == nullptr || target == nullptr)
        return false;
    const NiPointer<NiRenderTargetGroup> group =
        NiRenderTargetGroup::Create(renderer, target->GetBuffer(), false, true);
    if (group == nullptr)
        return false;
    const WarmUpScene scene(texture);
    const NiPointer<NiCamera> camera = new NiCamera;
    camera->Update(0.0f);
    const bool ownFrame = renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME;
    if (ownFrame)
        renderer->BeginOffScreenFrame();
    const bool drawn = renderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL);
    if (drawn)
    {
        renderer->SetCameraData(camera);
        scene.Draw(renderer);
        renderer->EndUsingRenderTargetGroup();
        if (kept != nullptr)
            scene.KeepShaders(*kept);
    }
    if (ownFrame)
        renderer->EndOffScreenFrame();
    return drawn;
}
