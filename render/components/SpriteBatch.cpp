// Building sprite batches: vertex data, shader choice and render state.
#include "render/components/SpriteBatch.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "render/components/HueManager.h"
#include "render/components/QMObjectComponentFoliage.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMDrawPass.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/SpriteArtInfo.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

NiImplementRTTI(SpriteTriShape, NiTriShape);
NiImplementRTTI(FoliageTriShape, NiTriShape);

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Art flags that ask for bilinear filtering of the sprite's texture.
constexpr uint64_t kFilteredLowFlags = 0x10000000ull | 0x200ull | 0x10ull;
constexpr uint64_t kFilteredHighFlags = 0x20ull;
// List-state bits read by the build.
constexpr uint32_t kListStateWrap = 0x8;
constexpr uint32_t kListStateNoDepthTest = 0x10;
constexpr uint32_t kListStateNoDepthWrite = 0x20;
constexpr uint32_t kShaderTextureKindPlain = 0;
constexpr uint32_t kShaderTextureKindWrapped = 2;

// Material creation touches the shader's shared material records.
std::mutex g_batchMaterialLock;
// Rotation of v by angle about the unit axis.
NiPoint3 RotateAbout(const NiPoint3& v, const NiPoint3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    return NiPoint3((c + x * x * t) * v.x + (x * y * t - z * s) * v.y + (x * z * t + y * s) * v.z,
                    (x * y * t + z * s) * v.x + (c + y * y * t) * v.y + (y * z * t - x * s) * v.z,
                    (x * z * t - y * s) * v.x + (y * z * t + x * s) * v.y + (c + z * z * t) * v.z);
}

// GetSpriteQuadCount for the loops of this file, where it is asked several times per record.
inline uint32_t QuadsOf(const SpriteArtInfo& record)
{
    return 1 + static_cast<uint32_t>(record.extraQuads.size());
}

const SpriteQuad& QuadAt(const SpriteArtInfo& record, uint32_t quad)
{
    return quad == 0 ? record.mainQuad : record.extraQuads[quad - 1];
}

// The texture of a location through the world viewer's texture manager; null when it does not
// load. The reference is taken before the loaded asset may go.
NiPointer<NiSourceTexture> LoadBatchTextureFromManager(const TextureFileLocation& location)
{
    const std::shared_ptr<QMTextureData> texture = LoadWithCurrentTextureManager(location, 0, 4);
    return texture != nullptr ? NiPointer<NiSourceTexture>(texture->GetTexture()) : nullptr;
}

NiPointer<NiSourceTexture> LoadBatchTexture(const TextureFileLocation& location,
                                            SpriteBatchTextures* textures)
{
    return textures != nullptr ? NiPointer<NiSourceTexture>(textures->Load(location))
                               : LoadBatchTextureFromManager(location);
}

NiPointer<NiSourceTexture> LoadShaderTexture(const QMShaderTexture* entry, SpriteBatchTextures* textures)
{
    NiPointer<NiSourceTexture> texture;
    // Paths come from data: only names inside the game's data are asked for.
    if (entry != nullptr && IsConfinedTexturePath(entry->path))
    {
        texture = LoadBatchTexture(SpriteTextureFileLocation(*entry), textures);
    }
    return texture != nullptr ? texture : LoadBatchTexture(GetMissingTextureLocation(), textures);
}

NiTextureTransform* MakeTextureTransform(const QMShaderTexture* entry, float rotation)
{
    auto* transform = new NiTextureTransform;
    transform->SetTranslate(NiPoint2(0.0f, 0.0f));
    const float scale = entry != nullptr && entry->tilingSize != 0.0f ? 1.0f / entry->tilingSize : 1.0f;
    transform->SetScale(NiPoint2(scale, scale));
    if (rotation != 0.0f)
    {
        transform->SetRotate(rotation * kDegreesToRadians);
    }
    transform->SetCenter(NiPoint2(0.5f, 0.5f));
    transform->SetTransformMethod(NiTextureTransform::MAYA_TRANSFORM);
    return transform;
}

struct BatchWideValues
{
    std::shared_ptr<IQMShaderDefinition> shaderDefinition;
    uint64_t artFlags = 0;
    float textureRotation = 0.0f;
    uint8_t shadow = 0;
    uint32_t artCategory = 0;
    uint32_t listState = 0;
    bool translucent = false;
    SpriteBatchTextures* textures = nullptr;
};

void ApplyShader(NiGeometry& geometry, const BatchWideValues& values)
{
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    NiShader* shader = nullptr;
    if (const IQMShaderDefinition* const definition = values.shaderDefinition.get())
    {
        if (factory != nullptr)
        {
            shader = values.shadow != 0 ? factory->RetrieveShader(kSpriteShadowShaderName, 0, true)
                                        : factory->RetrieveShader(definition->GetShaderName().c_str(),
                                                                  definition->GetImplementation(), true);
        }
        if (definition->GetTechniqueCount() != 0 && definition->GetTechniqueValues() != nullptr)
        {
            geometry.AddExtraData("Technique", new NiIntegersExtraData(definition->GetTechniqueCount(),
                                                                       definition->GetTechniqueValues()));
        }
        if (definition->GetTweakCount() != 0 && definition->GetTweakValues() != nullptr)
        {
            geometry.AddExtraData(
                "Tweaks", new NiFloatsExtraData(definition->GetTweakCount(), definition->GetTweakValues()));
        }
    }
    if (shader == nullptr && factory != nullptr)
    {
        shader = factory->RetrieveShader(kSpriteShaderName, 0, true);
    }
    if (shader != nullptr)
    {
        std::lock_guard<std::mutex> lock(g_batchMaterialLock);
        geometry.ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }
}

void ApplyTexturing(NiGeometry& geometry, const BatchWideValues& values)
{
    auto* texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    const IQMShaderDefinition* const definition = values.shaderDefinition.get();
    const uint32_t lowFlags = static_cast<uint32_t>(values.artFlags);
    const uint32_t highFlags = static_cast<uint32_t>(values.artFlags >> 32);
    const bool filtered = (lowFlags & kFilteredLowFlags) != 0 || (highFlags & kFilteredHighFlags) != 0;
    const bool forceWrap = (values.listState & kListStateWrap) != 0;

    const std::shared_ptr<QMShaderTexture> first =
        definition != nullptr ? definition->GetTexture(0) : nullptr;
    auto* map0 = new NiTexturingProperty::ShaderMap(0);
    map0->SetTexture(LoadShaderTexture(first.get(), values.textures));
    map0->SetTextureIndex(first != nullptr ? first->coordinateSet : 0);
    const bool wrap0 = (first != nullptr && first->tilingSize != 1.0f) || forceWrap;
    map0->SetClampMode(wrap0 ? NiTexturingProperty::WRAP_S_WRAP_T : NiTexturingProperty::CLAMP_S_CLAMP_T);
    map0->SetFilterMode(filtered ? NiTexturingProperty::FILTER_BILERP : NiTexturingProperty::FILTER_NEAREST);
    map0->SetTextureTransform(MakeTextureTransform(first.get(), values.textureRotation));
    texturing->SetShaderMap(0, map0);

    const uint32_t count = definition != nullptr ? definition->GetTextureCount() : 0;
    for (uint32_t index = 1; index < count; ++index)
    {
        const std::shared_ptr<QMShaderTexture> entry = definition->GetTexture(index);
        auto* map = new NiTexturingProperty::ShaderMap(index);
        NiPointer<NiSourceTexture> texture;
        bool wrap = (entry != nullptr && entry->tilingSize != 1.0f) || forceWrap;
        if (entry != nullptr &&
            (entry->kind == kShaderTextureKindPlain || entry->kind == kShaderTextureKindWrapped))
        {
            if (IsConfinedTexturePath(entry->path))
            {
                texture = LoadBatchTexture(SpriteTextureFileLocation(*entry), values.textures);
            }
            wrap = wrap || entry->kind == kShaderTextureKindWrapped;
        }
        if (texture == nullptr)
        {
            texture = LoadBatchTexture(GetMissingTextureLocation(), values.textures);
        }
        map->SetTexture(texture);
        map->SetTextureIndex(entry != nullptr ? entry->coordinateSet : 0);
        map->SetClampMode(wrap ? NiTexturingProperty::WRAP_S_WRAP_T : NiTexturingProperty::CLAMP_S_CLAMP_T);
        map->SetFilterMode(NiTexturingProperty::FILTER_NEAREST);
        map->SetTextureTransform(MakeTextureTransform(entry.get(), 0.0f));
        texturing->SetShaderMap(index, map);
    }

    // Its category follows from its path alone; whether it loads by path is asked at each load.
    static const SpriteTextureFileLocation kHuesLocation(kSpriteHueTexturePath);
    if (const NiPointer<NiSourceTexture> hues = LoadBatchTexture(kHuesLocation, values.textures))
    {
        texturing->SetBaseTexture(hues);
        texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
        texturing->SetBaseFilterMode(NiTexturingProperty::FILTER_NEAREST);
    }
    geometry.AttachProperty(texturing);
}

void ApplyRenderState(NiGeometry& geometry, const BatchWideValues& values)
{
    if (values.artCategory != 0)
    {
        geometry.AttachProperty(GetSpriteCategoryAlphaProperty(values.artCategory));
    }
    else if (values.shaderDefinition != nullptr &&
             values.shaderDefinition->GetShaderName() == kWaterShaderName)
    {
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaBlending(false);
        alpha->SetAlphaTesting(true);
        alpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
        alpha->SetTestRef(0);
        geometry.AttachProperty(alpha);
    }
    else
    {
        geometry.AttachProperty(
            GetSpriteAlphaProperty(values.translucent || (values.listState & kListStateBlended) != 0));
    }
    geometry.AttachProperty(GetSpriteVertexColourProperty());
    geometry.AttachProperty(
        GetSpriteStencilProperty((values.listState & kListStateInList1) == 0, values.artFlags));
    if ((values.listState & (kListStateNoDepthTest | kListStateNoDepthWrite)) != 0)
    {
        auto* depth = new NiZBufferProperty;
        depth->SetTestFunction(NiAlphaProperty::TEST_LESSEQUAL);
        depth->SetZBufferTest((values.listState & kListStateNoDepthTest) == 0);
        depth->SetZBufferWrite((values.listState & kListStateNoDepthWrite) == 0);
        geometry.AttachProperty(depth);
    }
}

// One geometry of the records [begin, end), holding quads quads.
NiTriShape* BuildOneGeometry(const QMSceneGraph::tObjectDrawList& batch, size_t begin, size_t end,
                             uint32_t quads)
{
    const uint32_t vertices = quads * 4;
    const uint32_t triangles = quads * 2;
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * vertices));
    auto* colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * vertices));
    auto* coordinates =
        static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * vertices * kSpriteBatchTextureSets));
    auto* indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3 * triangles));
    uint32_t base = 0;
    uint32_t index = 0;
    for (size_t r = begin; r < end; ++r)
    {
        const SpriteArtInfo& record = *batch.sprites[r];
        const uint32_t recordQuads = QuadsOf(record);
        WriteSpriteBatchPositions(record, positions + base);
        WriteSpriteBatchTextureCoordinates(record, coordinates + base, coordinates + vertices + base,
                                           coordinates + 2 * vertices + base);
        const float alpha = GetSpriteBatchAlpha(record);
        for (uint32_t v = 0; v < recordQuads * 4; ++v)
        {
            colours[base + v] = NiColorA(record.red, record.green, record.blue, alpha);
        }
        for (uint32_t q = 0; q < recordQuads; ++q)
        {
            // Stored one by one: a block assembled on the stack and copied out waits on its
            // own half-word stores.
            const auto b = static_cast<uint16_t>(base + q * 4);
            uint16_t* const quad = indices + index;
            quad[0] = b;
            quad[1] = static_cast<uint16_t>(b + 2);
            quad[2] = static_cast<uint16_t>(b + 1);
            quad[3] = static_cast<uint16_t>(b + 1);
            quad[4] = static_cast<uint16_t>(b + 2);
            quad[5] = static_cast<uint16_t>(b + 3);
            index += 6;
        }
        base += recordQuads * 4;
    }
    return CreateSpriteBatchGeometry(batch.geometryKind, static_cast<uint16_t>(vertices),
                                     static_cast<uint16_t>(triangles), positions, colours, coordinates,
                                     indices);
}
} // namespace

SpriteTriShape::~SpriteTriShape() = default;

void SpriteTriShape::RenderImmediate(NiRenderer* renderer)
{
    NiTriShape::RenderImmediate(renderer);
}

FoliageTriShape::~FoliageTriShape() = default;

void FoliageTriShape::RenderImmediate(NiRenderer* renderer)
{
    // Between the player's moves a bush rests: the step would change nothing, so it is not even
    // read (its owner's state lies in other cache lines, and this runs for every bush in view).
    const QMSceneGraph::DrawPass* const pass = QMSceneGraph::DrawPass::GetCurrent();
    const bool settled = pass != nullptr && pass->GetLayer() == QMSceneGraph::kLayerFoliage &&
                         pass->GetSteadyStamp() != 0 && GetSteadyStamp() == pass->GetSteadyStamp();
    if (!settled && !QMObjectComponentFoliage::PrepareDraw(*this))
    {
        return;
    }
    NiTriShape::RenderImmediate(renderer);
}

namespace
{
// Marks of unsettled foliage: a bit no pass's stamp reaches, and a serial to tell them apart.
constexpr uint64_t kUnsettledMark = 1ull << 63;
std::atomic<uint64_t> g_unsettledSerial{0};
} // namespace

void FoliageTriShape::Unsettle()
{
    m_steadyStamp.store(kUnsettledMark | g_unsettledSerial.fetch_add(1, std::memory_order_relaxed),
                        std::memory_order_release);
}

void FoliageTriShape::Settle(uint64_t seen, uint64_t stamp)
{
    m_steadyStamp.compare_exchange_strong(seen, stamp, std::memory_order_acq_rel, std::memory_order_acquire);
}

NiTriShape* CreateSpriteBatchGeometry(int32_t kind, uint16_t vertexCount, uint16_t triangleCount,
                                      NiPoint3* positions, NiColorA* colours, NiPoint2* textureCoordinates,
                                      uint16_t* triangles)
{
    switch (kind)
    {
    case 0:
        return new SpriteTriShape(vertexCount, positions, nullptr, colours, textureCoordinates,
                                  kSpriteBatchTextureSets, 0, triangleCount, triangles);
    case 1:
        return new FoliageTriShape(vertexCount, positions, nullptr, colours, textureCoordinates,
                                   kSpriteBatchTextureSets, 0, triangleCount, triangles);
    default:
        return new NiTriShape(vertexCount, positions, nullptr, colours, textureCoordinates,
                              kSpriteBatchTextureSets, 0, triangleCount, triangles);
    }
}

uint32_t GetSpriteQuadCount(const SpriteArtInfo& record)
{
    return QuadsOf(record);
}

void WriteSpriteBatchPositions(const SpriteArtInfo& record, NiPoint3* out)
{
    const NiPoint3 origin = record.worldPosition + record.offset;
    const uint32_t quads = QuadsOf(record);
    for (uint32_t q = 0; q < quads; ++q)
    {
        const SpriteQuad& quad = QuadAt(record, q);
        for (size_t k = 0; k < 4; ++k)
        {
            const NiPoint3 corner =
                record.screenPlacement != 0.0f
                    ? RotateAbout(quad.corners[k], record.cameraDirection, record.screenPlacement)
                    : quad.corners[k];
            out[q * 4 + k] = origin + corner;
        }
    }
}

void WriteSpriteBatchHueCoordinates(const SpriteArtInfo& record, NiPoint2* set2)
{
    float u = 0.0f;
    float v = 0.0f;
    GetHueTextureCoordinates(record.hue, u, v);
    const uint32_t vertices = QuadsOf(record) * 4;
    for (uint32_t i = 0; i < vertices; ++i)
    {
        set2[i] = NiPoint2(u, v);
    }
}

void WriteSpriteBatchTextureCoordinates(const SpriteArtInfo& record, NiPoint2* set0, NiPoint2* set1,
                                        NiPoint2* set2)
{
    float du = 0.0f;
    float dv = 0.0f;
    record.GetTileTextureOffset(du, dv);
    const uint32_t quads = QuadsOf(record);
    for (uint32_t q = 0; q < quads; ++q)
    {
        const SpriteQuad& quad = QuadAt(record, q);
        // Only the main quad of a rescaled ground tile is aligned to the world's cells.
        const float shiftU = q == 0 ? du : 0.0f;
        const float shiftV = q == 0 ? dv : 0.0f;
        for (size_t k = 0; k < 4; ++k)
        {
            set0[q * 4 + k] = NiPoint2(quad.uv[k * 2] + shiftU, quad.uv[k * 2 + 1] + shiftV);
            set1[q * 4 + k] = NiPoint2(quad.second[k * 2] + record.worldPosition.x,
                                       quad.second[k * 2 + 1] + record.worldPosition.z);
        }
    }
    WriteSpriteBatchHueCoordinates(record, set2);
}

float GetSpriteBatchAlpha(const SpriteArtInfo& record)
{
    return record.alwaysShown == 0 && !QMSceneGraph::IsSpriteVisible(&record) ? 0.0f : record.alpha;
}

struct SpriteBatchTextures::Entries
{
    // The art id is not part of the key: a location loaded by id takes it from its path.
    struct Entry
    {
        std::string path;
        bool usesPath = true;
        uint32_t category = 0;
        const TextureManager* manager = nullptr;
        NiPointer<NiSourceTexture> texture;
    };
    // A chunk's batches use a few dozen textures at most.
    std::vector<Entry> loaded;
};

SpriteBatchTextures::SpriteBatchTextures() : m_entries(std::make_unique<Entries>()) {}

SpriteBatchTextures::~SpriteBatchTextures() = default;

NiSourceTexture* SpriteBatchTextures::Load(const TextureFileLocation& location)
{
    const std::string& path = location.GetPathString();
    const bool usesPath = location.UsesPath();
    const uint32_t category = location.GetCategory();
    const TextureManager* const manager = GetCurrentTextureManager();
    for (const Entries::Entry& entry : m_entries->loaded)
    {
        if (entry.category == category && entry.usesPath == usesPath && entry.manager == manager &&
            entry.path == path)
        {
            return entry.texture;
        }
    }
    ++m_managerLoads;
    Entries::Entry entry;
    entry.path = path;
    entry.usesPath = usesPath;
    entry.category = category;
    entry.manager = manager;
    entry.texture = LoadBatchTextureFromManager(location);
    m_entries->loaded.push_back(std::move(entry));
    return m_entries->loaded.back().texture;
}

NiNode* BuildSpriteBatchNode(QMSceneGraph::tObjectDrawList& batch)
{
    return BuildSpriteBatchNode(batch, nullptr);
}

NiNode* BuildSpriteBatchNode(QMSceneGraph::tObjectDrawList& batch, SpriteBatchTextures* textures)
{
    if (batch.spriteCount == 0 || batch.sprites.empty())
    {
        return nullptr;
    }
    // The batch takes the last record's values, and is translucent when any record is.
    const SpriteArtInfo& last = *batch.sprites.back();
    BatchWideValues values;
    values.shaderDefinition = last.shaderDefinition;
    values.artFlags = last.artFlags;
    values.textureRotation = last.definitionValue;
    values.shadow = last.shadow;
    values.artCategory = last.artCategory;
    values.listState = last.listState;
    values.textures = textures;
    values.translucent = std::any_of(batch.sprites.begin(), batch.sprites.end(),
                                     [](const SpriteArtInfo* record) { return record->alpha != 1.0f; });
    auto* node = new NiNode;
    size_t begin = 0;
    while (begin < batch.sprites.size())
    {
        // Records stay whole within one geometry; a record larger than a geometry is left out.
        uint32_t quads = 0;
        size_t end = begin;
        while (end < batch.sprites.size())
        {
            const uint32_t recordQuads = QuadsOf(*batch.sprites[end]);
            if (quads + recordQuads > kMaxQuadsPerBatchGeometry)
            {
                break;
            }
            quads += recordQuads;
            ++end;
        }
        if (end == begin)
        {
            ++begin;
            continue;
        }
        NiTriShape* const geometry = BuildOneGeometry(batch, begin, end, quads);
        ApplyShader(*geometry, values);
        ApplyTexturing(*geometry, values);
        ApplyRenderState(*geometry, values);
        batch.geometry = geometry;
        node->AttachChild(geometry, true);
        begin = end;
    }
    return node;
}
