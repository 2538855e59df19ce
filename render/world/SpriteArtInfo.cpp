// Sprite art descriptions, their cache and the shared sprite properties.
#include "render/world/SpriteArtInfo.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "render/components/HueManager.h"
#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTextureFactory.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace
{
constexpr const char* kSpriteWaterShaderName = "QMWaterShader";

std::mutex s_spriteArtCacheLock;
std::map<int32_t, std::unique_ptr<SpriteArtInfo>> s_spriteArtCache;
std::atomic<uint32_t> s_spriteArtGeneration{1};

std::mutex s_spriteArtCameraLock;
SpriteArtCamera s_spriteArtCamera;

struct SpriteSharedProperties
{
    NiPointer<NiAlphaProperty> plainBlended;
    NiPointer<NiAlphaProperty> plainOpaque;
    NiPointer<NiAlphaProperty> category1;
    NiPointer<NiAlphaProperty> category23;
    NiPointer<NiAlphaProperty> category5;
    NiPointer<NiAlphaProperty> category6;
    NiPointer<NiAlphaProperty> categoryOther;
    NiPointer<NiStencilProperty> stencilNormal;
    NiPointer<NiStencilProperty> stencilFlagged;
    NiPointer<NiStencilProperty> stencilOther;
    NiPointer<NiVertexColorProperty> vertexColours;
};
std::mutex s_spritePropertyLock;
SpriteSharedProperties s_spriteProperties;

NiAlphaProperty* MakeSpriteAlpha(NiPointer<NiAlphaProperty>& slot, bool blending,
                                 NiAlphaProperty::AlphaFunction source,
                                 NiAlphaProperty::AlphaFunction destination)
{
    if (slot == nullptr)
    {
        slot = new NiAlphaProperty;
        slot->SetAlphaBlending(blending);
        slot->SetSrcBlendMode(source);
        slot->SetDestBlendMode(destination);
        slot->SetAlphaTesting(true);
        slot->SetTestMode(NiAlphaProperty::TEST_GREATER);
        slot->SetTestRef(0);
    }
    return slot;
}

NiStencilProperty* MakeSpriteStencil(NiPointer<NiStencilProperty>& slot, uint32_t function,
                                     uint32_t reference, uint32_t passAction)
{
    if (slot == nullptr)
    {
        slot = new NiStencilProperty;
        slot->SetStencilOn(true);
        slot->SetStencilFunction(function);
        slot->SetStencilReference(reference);
        slot->SetStencilFailAction(NiStencilProperty::ACTION_KEEP);
        slot->SetStencilPassZFailAction(NiStencilProperty::ACTION_KEEP);
        slot->SetStencilPassAction(passAction);
    }
    return slot;
}

SpriteArtExtents SpriteExtentsOfBlock(const IQMObjectDefinition::Block& block)
{
    SpriteArtExtents extents;
    extents.left = static_cast<int32_t>(block[0]);
    extents.top = static_cast<int32_t>(block[1]);
    extents.right = static_cast<int32_t>(block[2]);
    extents.bottom = static_cast<int32_t>(block[3]);
    extents.anchorX = static_cast<int32_t>(block[4]);
    extents.anchorY = static_cast<int32_t>(block[5]);
    return extents;
}

// The texture of a sprite and its size; false when neither it nor the missing texture loads.
bool LoadSpriteTexture(const IQMShaderDefinition* shader, float& width, float& height)
{
    const auto load = [&](const TextureFileLocation& location)
    {
        const std::shared_ptr<QMTextureData> texture = LoadWithCurrentTextureManager(location, 0, 4);
        NiSourceTexture* source = texture != nullptr ? texture->GetTexture() : nullptr;
        if (source == nullptr || source->GetWidth() == 0 || source->GetHeight() == 0)
            return false;
        width = static_cast<float>(source->GetWidth());
        height = static_cast<float>(source->GetHeight());
        return true;
    };
    const std::shared_ptr<QMShaderTexture> entry = GetSpriteShaderTexture(shader);
    if (entry != nullptr && load(SpriteTextureFileLocation(*entry)))
        return true;
    return load(GetMissingTextureLocation());
}

class SpriteFrameArtSource final : public IFrameArtSource
{
public:
    const SpriteArtInfo* AcquireFrameArt(uint32_t frameId) override
    {
        const std::shared_ptr<IQMObjectDefinition> definition = LoadObjectDefinitionNow(frameId);
        return definition != nullptr ? AcquireCachedSpriteArt(false, *definition) : nullptr;
    }
    uint32_t GetArtGeneration() const override { return GetSpriteArtGeneration(); }
};
} // namespace

void SpriteArtInfo::CopyFields(const SpriteArtInfo& source)
{
    extents = source.extents;
    shaderDefinition = source.shaderDefinition;
    red = source.red;
    green = source.green;
    blue = source.blue;
    alpha = source.alpha;
    hue = source.hue;
    artFlags = source.artFlags;
    listState = source.listState;
    scale = source.scale;
    definitionValue = source.definitionValue;
    cellX = source.cellX;
    cellY = source.cellY;
    cellZ = source.cellZ;
    artKind = source.artKind;
    worldPosition = source.worldPosition;
    offset = source.offset;
    mainQuad = source.mainQuad;
    extraQuads = source.extraQuads;
    screenPlacement = source.screenPlacement;
    artId = source.artId;
    alternateExtents = source.alternateExtents != nullptr
                           ? std::make_unique<SpriteArtExtents>(*source.alternateExtents)
                           : nullptr;
    shadow = source.shadow;
    roofExempt = source.roofExempt;
    inNormalList = source.inNormalList;
    objectId = source.objectId;
    artCategory = source.artCategory;
}

void SpriteArtInfo::CopyFrom(const SpriteArtInfo& source)
{
    if (&source == this)
        return;
    CopyFields(source);
    cameraDirection = source.cameraDirection;
}

void SpriteArtInfo::CopyWithCamera(const SpriteArtInfo& source)
{
    if (&source != this)
        CopyFields(source);
    cameraDirection = GetSpriteArtCamera().direction;
}

void SpriteArtInfo::Release()
{
    alternateExtents.reset();
    extraQuads.clear();
    shaderDefinition.reset();
}

void SpriteArtInfo::SetHue(uint16_t hueNumber)
{
    hue = hueNumber;
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    HueManager::GetHueColor(hueNumber, r, g, b, a);
    red = static_cast<float>(r) / 255.0f;
    green = static_cast<float>(g) / 255.0f;
    blue = static_cast<float>(b) / 255.0f;
    alpha = static_cast<float>(a) / 255.0f;
}

void SpriteArtInfo::SetPosition(int32_t x, int32_t y, int32_t z, bool screenMode)
{
    cellX = x;
    cellY = y;
    cellZ = z;
    if (screenMode)
    {
        worldPosition.x = static_cast<float>(x - extents.anchorX) * kSpriteScreenPixelSize - 0.85f;
        const int32_t half = (extents.bottom - extents.top) / 2;
        worldPosition.z = -static_cast<float>(half + extents.anchorY + y) * kSpriteScreenPixelSize - 0.1f;
        screenPlacement = kSpriteScreenPlacement;
    }
    else
    {
        const NiPoint3 projection = GetSpriteArtCamera().heightProjection;
        const float h = -(static_cast<float>(z) * kSpriteHeightScale);
        worldPosition.x = static_cast<float>(x) + projection.x * h + 0.5f;
        worldPosition.y = projection.y * h;
        worldPosition.z = -static_cast<float>(y) + projection.z * h - 1.5f;
        screenPlacement = 0.0f;
    }
    offset = NiPoint3(0.0f, 0.0f, 0.0f);
}

void SpriteArtInfo::SetWorldPosition(float x, float y, float z)
{
    if (screenPlacement != 0.0f)
        return;
    worldPosition = NiPoint3(x + 0.5f, y, z - 1.5f);
    offset = NiPoint3(0.0f, 0.0f, 0.0f);
}

bool SpriteArtInfo::GetTileTextureOffset(float& du, float& dv) const
{
    du = 0.0f;
    dv = 0.0f;
    if (!HasArtFlags(kArtFlagGround) || artKind != kArtKindTile || scale == 1.0f)
        return false;
    du = static_cast<float>(cellX);
    dv = -static_cast<float>(cellY);
    return true;
}

void SpriteArtInfo::OffsetTileTexture()
{
    float du = 0.0f;
    float dv = 0.0f;
    if (!GetTileTextureOffset(du, dv))
        return;
    for (size_t corner = 0; corner < 4; ++corner)
    {
        mainQuad.uv[corner * 2] += du;
        mainQuad.uv[corner * 2 + 1] += dv;
    }
}

void SpriteArtInfo::BuildQuad(const SpriteArtExtents& from, float width, float height, SpriteQuad& quad) const
{
    const SpriteArtCamera camera = GetSpriteArtCamera();
    const float k = kSpritePixelSize;
    const float w = std::floor(static_cast<float>(std::abs(from.right - from.left)) * scale) * k;
    const float h = std::floor(static_cast<float>(std::abs(from.bottom - from.top)) * scale) * k;
    const float l = scale * static_cast<float>(from.anchorX) * k;
    const float m = -(scale * static_cast<float>(from.anchorY)) * k;
    const float across[4] = {l, w + l, l, w + l};
    const float upward[4] = {h + m, h + m, m, m};
    for (size_t i = 0; i < 4; ++i)
    {
        quad.corners[i] = camera.right * across[i] + camera.up * upward[i];
        quad.second[i * 2] = quad.corners[i].x - 0.5f;
        quad.second[i * 2 + 1] = quad.corners[i].z + 0.5f;
    }
    const float uL = static_cast<float>(from.left) / width;
    const float uR = static_cast<float>(from.right) / width;
    const float vT = 1.0f - static_cast<float>(from.top) / height;
    const float vB = 1.0f - static_cast<float>(from.bottom) / height;
    quad.uv = {uL, vT, uR, vT, uL, vB, uR, vB};
}

void SpriteArtInfo::BuildQuads()
{
    if (HasArtFlags(kArtFlagGround))
    {
        const SpriteArtCamera camera = GetSpriteArtCamera();
        const NiPoint3& u = camera.up;
        const NiPoint3& r = camera.right;
        mainQuad.corners = {u * 1.4742099f + r * 0.707105f, u * 0.707105f + r * 1.4742099f,
                            u * 0.707105f - r * 0.06f, r * 0.707105f - u * 0.06f};
        mainQuad.uv = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        for (size_t i = 0; i < 4; ++i)
        {
            mainQuad.second[i * 2] = mainQuad.corners[i].x - 0.5f;
            mainQuad.second[i * 2 + 1] = mainQuad.corners[i].z + 0.5f;
        }
        listState = scale != 1.0f ? 9u : 1u;
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    if (!LoadSpriteTexture(shaderDefinition.get(), width, height))
        return;
    BuildQuad(extents, width, height, mainQuad);
    if (alternateExtents != nullptr)
    {
        SpriteQuad alternate;
        BuildQuad(*alternateExtents, width, height, alternate);
        const NiPoint3 shift = GetSpriteArtCamera().direction * (6.0f * -0.00001f);
        for (NiPoint3& corner : alternate.corners)
            corner = corner + shift;
        extraQuads.push_back(alternate);
    }
}

std::shared_ptr<QMShaderTexture> GetSpriteShaderTexture(const IQMShaderDefinition* shader)
{
    if (shader == nullptr)
        return nullptr;
    std::shared_ptr<QMShaderTexture> entry =
        shader->GetTexture(shader->GetShaderName() == kSpriteWaterShaderName ? 1 : 0);
    // Paths come from data: only names inside the game's data may be asked for.
    return entry != nullptr && IsConfinedTexturePath(entry->path) ? entry : nullptr;
}

SpriteArtDefinitionValues ReadSpriteArtDefinition(const IQMObjectDefinition& definition)
{
    SpriteArtDefinitionValues values;
    values.artId = static_cast<int32_t>(definition.GetArtId());
    values.artFlags = definition.GetTileFlags();
    values.artExtents = SpriteExtentsOfBlock(definition.GetBlockA());
    values.artScale = definition.GetFirstValue();
    values.plainShader = definition.GetShader0();
    values.hasTileArtExtents = definition.GetFlagB();
    values.tileArtExtents = SpriteExtentsOfBlock(definition.GetBlockB());
    values.tileArtScale = definition.GetSecondValue();
    values.tileArtShader = definition.GetShader1();
    values.scaledArtShader = definition.GetShader2();
    values.scaledArt = values.scaledArtShader != nullptr;
    values.definitionValue = definition.GetThirdValue();
    const int32_t layout = definition.GetSecondInt();
    values.hasExtraLayout = layout != 0;
    values.extraLayoutKind = layout & 0xFF;
    values.extraLayoutOffset = layout >> 8;
    return values;
}

void FillSpriteArtInfo(SpriteArtInfo& record, bool forcePlain, const SpriteArtDefinitionValues& values)
{
    record.artId = values.artId;
    record.artFlags = values.artFlags;
    const bool blended = (values.artFlags & kArtFlagFoliage) != 0 || (values.artFlags & kArtFlagBlended) != 0;
    if (blended)
        record.listState |= kListStateBlended;
    const bool ground = (values.artFlags & kArtFlagGround) != 0;
    if (!forcePlain && (values.artFlags & kArtFlagTileArt) != 0)
    {
        record.artKind = kArtKindTile;
        record.shaderDefinition = values.tileArtShader;
        record.scale = values.tileArtScale;
        if (values.hasTileArtExtents)
        {
            record.extents = values.tileArtExtents;
            record.extents.right += 1;
            record.extents.bottom += 1;
        }
        else
        {
            record.extents.right = 44;
            record.extents.bottom = 44;
        }
        if (ground)
            record.definitionValue = values.definitionValue;
    }
    else
    {
        if (!forcePlain && values.scaledArt)
        {
            record.artKind = kArtKindScaled;
            record.scale = values.artScale * 0.6666667f;
            record.shaderDefinition = values.scaledArtShader;
            record.extents = values.artExtents;
            record.extents.right = static_cast<int32_t>(static_cast<float>(record.extents.right) * 1.5f);
            record.extents.bottom = static_cast<int32_t>(static_cast<float>(record.extents.bottom) * 1.5f);
        }
        else
        {
            record.artKind = kArtKindPlain;
            record.scale = values.artScale;
            record.shaderDefinition = values.plainShader;
            record.extents = values.artExtents;
        }
        if (ground)
            record.artFlags &= ~kArtFlagGround;
    }
    if (values.hasExtraLayout && (values.extraLayoutKind == 1 || values.extraLayoutKind == 8))
    {
        auto alternate = std::make_unique<SpriteArtExtents>(record.extents);
        const int32_t halfWidth = (alternate->right - alternate->left) / 2;
        if (values.extraLayoutKind == 1)
        {
            alternate->right = alternate->right - values.extraLayoutOffset - halfWidth;
        }
        else
        {
            const int32_t f = halfWidth - values.extraLayoutOffset;
            alternate->left += f;
            alternate->anchorX += f;
        }
        record.alternateExtents = std::move(alternate);
    }
    record.BuildQuads();
}

const SpriteArtInfo* AcquireCachedSpriteArt(bool forcePlain, const IQMObjectDefinition& definition)
{
    const auto artId = static_cast<int32_t>(definition.GetArtId());
    {
        std::lock_guard<std::mutex> lock(s_spriteArtCacheLock);
        const auto found = s_spriteArtCache.find(artId);
        if (found != s_spriteArtCache.end())
            return found->second.get();
    }
    // Built outside the lock: the texture load may be slow.
    auto record = std::make_unique<SpriteArtInfo>();
    FillSpriteArtInfo(*record, forcePlain, ReadSpriteArtDefinition(definition));
    std::lock_guard<std::mutex> lock(s_spriteArtCacheLock);
    // A record another thread put in first stays: copies of it may be in progress.
    const auto inserted = s_spriteArtCache.emplace(artId, std::move(record));
    return inserted.first->second.get();
}

std::unique_ptr<SpriteArtInfo> AcquireSpriteArtInfo(bool forcePlain, const IQMObjectDefinition& definition)
{
    const auto artId = static_cast<int32_t>(definition.GetArtId());
    AcquireCachedSpriteArt(forcePlain, definition);
    auto copy = std::make_unique<SpriteArtInfo>();
    std::lock_guard<std::mutex> lock(s_spriteArtCacheLock);
    const auto found = s_spriteArtCache.find(artId);
    if (found == s_spriteArtCache.end())
        return nullptr;
    copy->CopyFrom(*found->second);
    return copy;
}

void DeleteSpriteArtInfo(SpriteArtInfo* record)
{
    record->Release();
    delete record;
}

void ReleaseSpriteArt()
{
    std::map<int32_t, std::unique_ptr<SpriteArtInfo>> released;
    {
        std::lock_guard<std::mutex> lock(s_spriteArtCacheLock);
        released.swap(s_spriteArtCache);
        s_spriteArtGeneration.fetch_add(1);
    }
    SpriteSharedProperties properties;
    {
        std::lock_guard<std::mutex> lock(s_spritePropertyLock);
        std::swap(properties, s_spriteProperties);
    }
}

uint32_t GetSpriteArtGeneration()
{
    return s_spriteArtGeneration.load();
}

size_t GetSpriteArtCacheSize()
{
    std::lock_guard<std::mutex> lock(s_spriteArtCacheLock);
    return s_spriteArtCache.size();
}

void SetSpriteArtCamera(const NiMatrix3& rotation, const NiPoint3& direction,
                        const NiPoint3& heightProjection)
{
    std::lock_guard<std::mutex> lock(s_spriteArtCameraLock);
    s_spriteArtCamera.up = rotation.GetCol(1);
    s_spriteArtCamera.right = rotation.GetCol(2);
    s_spriteArtCamera.direction = direction;
    s_spriteArtCamera.heightProjection = heightProjection;
}

SpriteArtCamera GetSpriteArtCamera()
{
    std::lock_guard<std::mutex> lock(s_spriteArtCameraLock);
    return s_spriteArtCamera;
}

NiVertexColorProperty* GetSpriteVertexColourProperty()
{
    std::lock_guard<std::mutex> lock(s_spritePropertyLock);
    if (s_spriteProperties.vertexColours == nullptr)
    {
        s_spriteProperties.vertexColours = new NiVertexColorProperty;
        s_spriteProperties.vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
        s_spriteProperties.vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    }
    return s_spriteProperties.vertexColours;
}

NiAlphaProperty* GetSpriteAlphaProperty(bool blended)
{
    std::lock_guard<std::mutex> lock(s_spritePropertyLock);
    if (blended)
        return MakeSpriteAlpha(s_spriteProperties.plainBlended, true, NiAlphaProperty::ALPHA_SRCALPHA,
                               NiAlphaProperty::ALPHA_INVSRCALPHA);
    return MakeSpriteAlpha(s_spriteProperties.plainOpaque, false, NiAlphaProperty::ALPHA_SRCALPHA,
                           NiAlphaProperty::ALPHA_INVSRCALPHA);
}

NiAlphaProperty* GetSpriteCategoryAlphaProperty(uint32_t artCategory)
{
    std::lock_guard<std::mutex> lock(s_spritePropertyLock);
    switch (artCategory)
    {
    case 1:
        return MakeSpriteAlpha(s_spriteProperties.category1, true, NiAlphaProperty::ALPHA_ZERO,
                               NiAlphaProperty::ALPHA_SRCCOLOR);
    case 2:
    case 3:
        return MakeSpriteAlpha(s_spriteProperties.category23, true, NiAlphaProperty::ALPHA_SRCALPHA,
                               NiAlphaProperty::ALPHA_ONE);
    case 5:
        return MakeSpriteAlpha(s_spriteProperties.category5, true, NiAlphaProperty::ALPHA_SRCCOLOR,
                               NiAlphaProperty::ALPHA_INVSRCALPHA);
    case 6:
        return MakeSpriteAlpha(s_spriteProperties.category6, true, NiAlphaProperty::ALPHA_ZERO,
                               NiAlphaProperty::ALPHA_INVSRCALPHA);
    default:
        return MakeSpriteAlpha(s_spriteProperties.categoryOther, true, NiAlphaProperty::ALPHA_SRCCOLOR,
                               NiAlphaProperty::ALPHA_INVSRCALPHA);
    }
}

NiStencilProperty* GetSpriteStencilProperty(bool normalList, uint64_t artFlags)
{
    std::lock_guard<std::mutex> lock(s_spritePropertyLock);
    if (normalList)
        return MakeSpriteStencil(s_spriteProperties.stencilNormal, NiStencilProperty::TEST_GREATER, 255,
                                 NiStencilProperty::ACTION_INCREMENT);
    if ((artFlags & (kArtFlagBridge | kArtFlagRoof)) != 0)
        return MakeSpriteStencil(s_spriteProperties.stencilFlagged, NiStencilProperty::TEST_ALWAYS, 0,
                                 NiStencilProperty::ACTION_ZERO);
    return MakeSpriteStencil(s_spriteProperties.stencilOther, NiStencilProperty::TEST_ALWAYS, 1,
                             NiStencilProperty::ACTION_REPLACE);
}

bool GetSpriteArtMaskPath(const IQMObjectDefinition& definition, std::string& path)
{
    std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(true, definition);
    if (art == nullptr || art->shaderDefinition == nullptr)
        return false;
    const std::shared_ptr<QMShaderTexture> mask = art->shaderDefinition->GetTexture(2);
    if (mask == nullptr || !IsConfinedTexturePath(mask->path))
        return false;
    path = mask->path;
    return true;
}

void InstallSpriteArtSources()
{
    static SpriteFrameArtSource source;
    ServiceSlot<IFrameArtSource>::Install(&source);
    QMSpriteUIShaderHLSL::SetObjectMaskSource(
        [](int maskId, std::string& path)
        {
            const std::shared_ptr<IQMObjectDefinition> definition =
                LoadObjectDefinitionNow(static_cast<uint32_t>(maskId));
            return definition != nullptr && GetSpriteArtMaskPath(*definition, path);
        });
}
