// The warm-up draws of the world's shaders, one step a frame while the world loads.
#include "render/world/QMProgramWarmUp.h"

#include "effects/postprocess/PostProcessEffectsManager.h"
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
#include "render/world/QMWorldPostProcess.h"
#include "render/world/SpriteArtInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Without a post-process chain (as in tests) the warm-up draws into a small target of its own.
constexpr uint32_t kOwnTargetSize = 4;
// The textures stand for the ones the world draws with, of the same formats and of sizes a power of
// two or not as theirs: the terrain build's 32 x 32 blend masks and the mobiles' composed frames.
constexpr uint32_t kMaskTextureSize = 32;
constexpr uint32_t kMobileTextureWidth = 3;
constexpr uint32_t kMobileTextureHeight = 5;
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

NiPointer<NiSourceTexture> MakeWhiteTexture(uint32_t width, uint32_t height, const NiPixelFormat& format)
{
    const NiPointer<NiPixelData> pixels = new NiPixelData(width, height, format, 1, 1);
    if (!pixels->IsValid())
        return nullptr;
    std::memset(pixels->GetPixels(), 0xFF, size_t{width} * height * 4);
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

// The mobile cache's texture slot, filled with the warm-up's texture for the time of one draw.
class MobileTextureSwap
{
public:
    explicit MobileTextureSwap(NiSourceTexture* texture)
    {
        if (texture == nullptr)
            return;
        if (MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance())
        {
            NiTexturingProperty* const texturing = cache->GetTexturingProperty();
            m_map = texturing != nullptr ? texturing->GetShaderMap(0) : nullptr;
        }
        if (m_map != nullptr)
        {
            m_kept = m_map->GetTexture();
            m_map->SetTexture(texture);
        }
    }
    ~MobileTextureSwap()
    {
        if (m_map != nullptr)
            m_map->SetTexture(m_kept);
    }
    MobileTextureSwap(const MobileTextureSwap&) = delete;
    MobileTextureSwap& operator=(const MobileTextureSwap&) = delete;

private:
    NiTexturingProperty::Map* m_map = nullptr;
    NiPointer<NiTexture> m_kept;
};

// The steps, in the order the world's first frames need their shaders: the ground, the mobiles,
// foliage, then water in each of its environment modes and the bump-mapped ground.
enum WarmUpStep : uint32_t
{
    kStepLand,
    kStepMobileOpaque,
    kStepMobileTranslucent,
    kStepMobileShadow,
    kStepFoliage,
    kStepWaterFirst,
    kStepBump = kStepWaterFirst + kLastEnvironmentMode + 1,
    kStepCount
};

bool IsMobileStep(uint32_t step)
{
    return step >= kStepMobileOpaque && step <= kStepMobileShadow;
}
} // namespace

// The shapes made so far; the root holds them, and with them their shaders, until the warm-up goes.
struct WorldProgramWarmUp::Scene
{
    NiPointer<NiNode> root = new NiNode;
    std::vector<NiPointer<NiGeometry>> shapes;
    SpriteArtInfo foliageRecord;
    QMSceneGraph::tObjectDrawList foliageBatch;
};

WorldProgramWarmUp::WorldProgramWarmUp(NiRenderer* renderer) : m_renderer(renderer)
{
    // Engine objects want a running engine, which a renderer means.
    if (renderer == nullptr)
        return;
    m_scene = std::make_unique<Scene>();
    m_maskTexture = MakeWhiteTexture(kMaskTextureSize, kMaskTextureSize, NiPixelFormat::RGBA32);
    m_mobileTexture = MakeWhiteTexture(kMobileTextureWidth, kMobileTextureHeight, NiPixelFormat::BGRA32);
    m_camera = new NiCamera;
    m_camera->Update(0.0f);
    m_ready = m_maskTexture != nullptr && m_mobileTexture != nullptr;
}

WorldProgramWarmUp::~WorldProgramWarmUp() = default;

bool WorldProgramWarmUp::IsDone() const
{
    return !m_ready || m_next >= kStepCount;
}

uint32_t WorldProgramWarmUp::GetStepCount()
{
    return kStepCount;
}

size_t WorldProgramWarmUp::GetShapeCount() const
{
    return m_scene != nullptr ? m_scene->shapes.size() : 0;
}

void WorldProgramWarmUp::MakeStep(uint32_t step, std::vector<NiGeometry*>& made)
{
    Scene& scene = *m_scene;
    std::vector<NiAVObject*> tops;
    const auto add = [&](NiGeometry* shape)
    {
        if (shape == nullptr)
            return;
        if (shape->GetParent() == nullptr)
        {
            scene.root->AttachChild(shape, true);
            tops.push_back(shape);
        }
        scene.shapes.emplace_back(shape);
        made.push_back(shape);
    };
    if (step == kStepLand)
        add(MakeTerrainQuad("QMDefaultTerrainLayer", kLandTextures, m_maskTexture));
    else if (step == kStepMobileOpaque || step == kStepMobileTranslucent)
    {
        if (MobAnimTextureCache::GetInstance() == nullptr)
            return;
        NiTriShape* const sprite = MakeMobileQuad();
        DressMobSpriteShape(*sprite, step == kStepMobileTranslucent);
        add(sprite);
    }
    else if (step == kStepMobileShadow)
    {
        if (MobAnimTextureCache::GetInstance() == nullptr)
            return;
        NiTriShape* const shadow = MakeMobileQuad();
        DressMobShadowShape(*shadow);
        add(shadow);
    }
    else if (step == kStepFoliage)
    {
        if (NiNode* const foliage = MakeFoliageBatch(scene.foliageRecord, scene.foliageBatch))
        {
            scene.root->AttachChild(foliage, true);
            tops.push_back(foliage);
            add(scene.foliageBatch.geometry);
        }
    }
    else if (step == kStepBump)
        add(MakeTerrainQuad("QMBumpMapTerrainLayer", kBumpTextures, m_maskTexture));
    else
    {
        const auto mode = static_cast<int32_t>(step - kStepWaterFirst);
        add(MakeTerrainQuad("QMWaterTerrainLayer", kWaterTextures, m_maskTexture, mode));
    }
    for (NiAVObject* const top : tops)
    {
        top->Update(0.0f);
        top->UpdateProperties();
        top->UpdateEffects();
    }
}

NiRenderTargetGroup* WorldProgramWarmUp::TargetGroup()
{
    // The world's frames draw into the post-process chain's scene target with the screen's depth
    // buffer; the software driver compiles its variants for those formats, so the warm-up draws
    // there too. The next frame clears that target before the world is drawn into it.
    if (PostProcessEffectsManager* const chain = FindPostProcessChain();
        chain != nullptr && chain->IsEnabled())
    {
        if (NiRenderTargetGroup* const scene = chain->GetSceneTarget())
            return scene;
    }
    if (m_ownGroup == nullptr)
    {
        m_ownTarget = NiRenderedTexture::Create(m_renderer, kOwnTargetSize, kOwnTargetSize,
                                                NiTexture::FormatPrefs(), 0);
        if (m_ownTarget != nullptr)
            m_ownGroup = NiRenderTargetGroup::Create(m_renderer, m_ownTarget->GetBuffer(), false, true);
    }
    return m_ownGroup;
}

bool WorldProgramWarmUp::Step(WarmedWorldShaders* kept)
{
    if (IsDone())
        return false;
    const uint32_t step = m_next++;
    std::vector<NiGeometry*> made;
    MakeStep(step, made);
    NiRenderTargetGroup* const group = made.empty() ? nullptr : TargetGroup();
    if (group == nullptr)
        return false;
    const bool ownFrame = m_renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME;
    if (ownFrame)
        m_renderer->BeginOffScreenFrame();
    const bool drawn = m_renderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL);
    if (drawn)
    {
        m_renderer->SetCameraData(m_camera);
        {
            const MobileTextureSwap swap(IsMobileStep(step) ? m_mobileTexture : nullptr);
            for (NiGeometry* const geometry : made)
            {
                // The shapes' own draws want an owner; the programs follow from the engine's.
                if (NiIsKindOfClass(NiTriShape, geometry))
                    static_cast<NiTriShape*>(geometry)->NiTriShape::RenderImmediate(m_renderer);
            }
        }
        m_renderer->EndUsingRenderTargetGroup();
        if (kept != nullptr)
        {
            for (NiGeometry* const geometry : made)
                kept->Keep(geometry->GetShaderFromMaterial());
        }
    }
    if (ownFrame)
        m_renderer->EndOffScreenFrame();
    return drawn;
}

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
    WorldProgramWarmUp warmUp(renderer);
    bool drawn = false;
    while (!warmUp.IsDone())
        drawn = warmUp.Step(kept) || drawn;
    return drawn;
}
