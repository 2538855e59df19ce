// The generic shader texturing property: its scene-file block, clone, equality, the build from a
// plain property with material variations, and the shared blend overrides and overlays.
#include "render/shaders/GenericShaderTexturingProperty.h"

#include "assetdb/database/Database.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "render/shaders/MaterialVariations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

NiImplementRTTI(GenericShaderTexturingProperty, NiTexturingProperty);
NiImplementRTTI(GenericShaderTexturingProperty::BlendOverrideInfo, NiObject);
NiImplementRTTI(GenericShaderTexturingProperty::TextureOverlayInfo, NiObject);

namespace
{
constexpr uint32_t kStreamMapCount = 11;
// Bytes of the smallest blend override (mode, factor, flag) and overlay (five 32-bit values).
constexpr uint32_t kMinOverrideBytes = 9;
constexpr uint32_t kOverlayBytes = 20;

template <class Holder> void DropHolder(std::vector<Holder*>& holders, Holder* holder)
{
    holders.erase(std::remove(holders.begin(), holders.end(), holder), holders.end());
}

bool SameShaderMap(const NiTexturingProperty::ShaderMap* a, const NiTexturingProperty::ShaderMap* b)
{
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    return a == nullptr || a->IsEqual(b);
}

NiTexturingProperty::ShaderMap* CopyShaderMap(const NiTexturingProperty::ShaderMap* map)
{
    return map != nullptr ? new NiTexturingProperty::ShaderMap(*map) : nullptr;
}

// A numbered-slot copy: the bump slot keeps its bump fields, every other slot is a plain map.
NiTexturingProperty::Map* CopySlotMap(uint32_t slot, const NiTexturingProperty::Map* map)
{
    if (slot == NiTexturingProperty::BUMP_INDEX && map->GetMapClass() == NiTexturingProperty::MAP_CLASS_BUMP)
    {
        return new NiTexturingProperty::BumpMap(*static_cast<const NiTexturingProperty::BumpMap*>(map));
    }
    return new NiTexturingProperty::Map(*map);
}

void LoadColour(NiStream& stream, NiColor& colour)
{
    stream.Read(colour.r);
    stream.Read(colour.g);
    stream.Read(colour.b);
}

void SaveColour(NiStream& stream, const NiColor& colour)
{
    stream.Write(colour.r);
    stream.Write(colour.g);
    stream.Write(colour.b);
}

bool ReadFlag(NiStream& stream)
{
    uint8_t flag = 0;
    stream.Read(flag);
    return flag != 0;
}

void WriteFlag(NiStream& stream, bool flag)
{
    stream.Write(static_cast<uint8_t>(flag ? 1 : 0));
}

void SaveOptionalMap(NiStream& stream, NiTexturingProperty::ShaderMap* map)
{
    WriteFlag(stream, map != nullptr);
    if (map != nullptr)
    {
        map->SaveBinary(stream);
    }
}

void RegisterMapTexture(NiStream& stream, const NiTexturingProperty::Map* map)
{
    if (map != nullptr && map->GetTexture() != nullptr)
    {
        map->GetTexture()->RegisterStreamables(stream);
    }
}

// The file name after the last backslash, or none.
const char* BareTextureName(const NiTexturingProperty::Map* map)
{
    if (map == nullptr)
    {
        return nullptr;
    }
    auto* source = NiDynamicCast(NiSourceTexture, map->GetTexture());
    if (source == nullptr || !source->GetFilename().Exists())
    {
        return nullptr;
    }
    const char* name = source->GetFilename();
    const char* slash = std::strrchr(name, '\\');
    return slash != nullptr ? slash + 1 : name;
}

// Parses "!_distbld@<start>@<end>_<word>"; a number that does not parse leaves its value alone.
void ParseDistanceFade(const char* name, float& start, float& end)
{
    if (name == nullptr || name[0] != '!')
    {
        return;
    }
    const char* text = name + 1;
    static const char kPrefix[] = "_distbld@";
    if (std::strncmp(text, kPrefix, sizeof(kPrefix) - 1) != 0)
    {
        return;
    }
    text += sizeof(kPrefix) - 1;
    char* stop = nullptr;
    const float first = std::strtof(text, &stop);
    if (stop == text)
    {
        return;
    }
    start = first;
    if (*stop != '@')
    {
        return;
    }
    text = stop + 1;
    const float second = std::strtof(text, &stop);
    if (stop == text)
    {
        return;
    }
    end = second;
    // The trailing word has no use; it is never copied anywhere, so no buffer can overflow.
}
} // namespace

GenericShaderTexturingProperty::BlendOverrideInfo::~BlendOverrideInfo()
{
    delete m_pkMap;
}

GenericShaderTexturingProperty::TextureOverlayInfo::~TextureOverlayInfo() = default;

GenericShaderTexturingProperty::GenericShaderTexturingProperty() : m_spColorSpace(GetOutputColorSpace())
{
    m_akTint[0] = {{0.75f, 0.25f, 0.25f, 0.0f}, {NiColor(0, 0, 0), NiColor(1, 1, 1), NiColor(0, 0, 0)}};
    m_akTint[1] = {{0.25f, 0.25f, 0.75f, 0.0f}, {NiColor(0, 0, 0), NiColor(1, 1, 1), NiColor(0, 0, 0)}};
}

GenericShaderTexturingProperty::~GenericShaderTexturingProperty()
{
    ReleaseOverrides();
    for (uint32_t i = 0; i < kStreamMapCount; ++i)
    {
        Replace(*StreamMapSlot(i), nullptr);
    }
    Replace(m_pkAdditionalMap, nullptr);
}

NiObject* GenericShaderTexturingProperty::Create()
{
    return new GenericShaderTexturingProperty;
}

void GenericShaderTexturingProperty::ReleaseOverrides()
{
    for (const BlendOverrideInfoPtr& info : m_kBlendOverrides)
    {
        DropHolder(info->m_kHolders, this);
    }
    for (const TextureOverlayInfoPtr& info : m_kTextureOverlays)
    {
        DropHolder(info->m_kHolders, this);
    }
    m_kBlendOverrides.clear();
    m_kTextureOverlays.clear();
}

void GenericShaderTexturingProperty::Replace(ShaderMap*& slot, ShaderMap* map)
{
    if (slot != map)
    {
        delete slot;
        slot = map;
    }
}

NiTexturingProperty::ShaderMap** GenericShaderTexturingProperty::StreamMapSlot(uint32_t index)
{
    ShaderMap** slots[kStreamMapCount] = {
        &m_pkBaseBlendMap,    &m_pkGlowBlendMap,    &m_pkTintMaskMap,         &m_pkTintMaskBlendMap,
        &m_pkNormalMap,       &m_pkParallaxMap,     &m_pkEnvironmentMap,      &m_pkReflectMap,
        &m_pkReflectBlendMap, &m_pkSpecularMaskMap, &m_pkSpecularMaskBlendMap};
    return slots[index];
}

// ---------------------------------------------------------------------------------------------
// Streaming

void GenericShaderTexturingProperty::LoadBinary(NiStream& stream)
{
    NiTexturingProperty::LoadBinary(stream);
    ReleaseOverrides();
    m_kLinkMaps.clear();
    if (stream.IsCorrupt())
    {
        return;
    }
    auto loadMap = [this, &stream](ShaderMap*& slot)
    {
        const bool present = ReadFlag(stream);
        Replace(slot, nullptr);
        if (present && !stream.IsCorrupt())
        {
            slot = new ShaderMap;
            slot->LoadBinary(stream);
            m_kLinkMaps.push_back(slot);
        }
    };
    auto loadTint = [&stream](TintChannel& channel)
    {
        stream.ReadArray(channel.m_afValue, 4);
        for (NiColor& colour : channel.m_akColors)
        {
            LoadColour(stream, colour);
        }
    };

    stream.Read(m_iSelectedVariation);
    loadMap(m_pkBaseBlendMap);
    loadMap(m_pkGlowBlendMap);
    stream.Read(m_iTintSource);
    loadTint(m_akTint[0]);
    loadTint(m_akTint[1]);
    m_bTintDirty = ReadFlag(stream);
    loadMap(m_pkTintMaskMap);
    loadMap(m_pkTintMaskBlendMap);
    loadMap(m_pkNormalMap);
    loadMap(m_pkParallaxMap);
    stream.Read(m_fParallaxOffset);
    stream.Read(m_fParallaxScale);
    m_bHasBlendMaps = ReadFlag(stream);
    m_bFresnelEnabled = ReadFlag(stream);
    LoadColour(stream, m_kFresnelGlancing);
    LoadColour(stream, m_kFresnelFacing);
    stream.Read(m_iEnvironmentSource);
    loadMap(m_pkEnvironmentMap);
    loadMap(m_pkReflectMap);
    loadMap(m_pkReflectBlendMap);
    m_bSpecularEnabled = ReadFlag(stream);
    stream.Read(m_fShininess);
    loadMap(m_pkSpecularMaskMap);
    loadMap(m_pkSpecularMaskBlendMap);
    stream.Read(m_iShininessSource);
    LoadColour(stream, m_kDarkMapLightingScale);
    stream.Read(m_fDepthPrePassDistance);

    uint32_t overrides = 0;
    stream.Read(overrides);
    // Each override takes at least nine bytes; a count the bytes cannot hold fails the load.
    if (stream.IsCorrupt() || overrides > stream.GetRemainingInput() / kMinOverrideBytes)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < overrides && !stream.IsCorrupt(); ++i)
    {
        BlendOverrideInfoPtr info = new BlendOverrideInfo;
        stream.Read(info->m_uiBlendMode);
        stream.Read(info->m_fAlphaFactor);
        if (ReadFlag(stream) && !stream.IsCorrupt())
        {
            info->m_pkMap = new ShaderMap;
            info->m_pkMap->LoadBinary(stream);
            m_kLinkMaps.push_back(info->m_pkMap);
        }
        AddBlendOverride(info);
    }
    uint32_t overlays = 0;
    stream.Read(overlays);
    if (stream.IsCorrupt() || overlays > stream.GetRemainingInput() / kOverlayBytes)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < overlays && !stream.IsCorrupt(); ++i)
    {
        TextureOverlayInfoPtr info = new TextureOverlayInfo;
        stream.Read(info->m_fAlphaWindow);
        stream.Read(info->m_uiFirst);
        stream.Read(info->m_uiGeneratedCoordinates);
        stream.Read(info->m_uiOrderKey);
        stream.Read(info->m_iPushAmount);
        AddTextureOverlay(info);
    }
    stream.Read(m_fDistanceFadeStart);
    stream.Read(m_fDistanceFadeEnd);
    loadMap(m_pkAdditionalMap);
}

void GenericShaderTexturingProperty::LinkObject(NiStream& stream)
{
    NiTexturingProperty::LinkObject(stream);
    for (ShaderMap* map : m_kLinkMaps)
    {
        map->SetTexture(NiDynamicCast(NiTexture, stream.GetObjectFromLinkID()));
    }
    m_kLinkMaps.clear();
}

bool GenericShaderTexturingProperty::RegisterStreamables(NiStream& stream)
{
    if (!NiTexturingProperty::RegisterStreamables(stream))
    {
        return false;
    }
    for (uint32_t i = 0; i < kStreamMapCount; ++i)
    {
        RegisterMapTexture(stream, *StreamMapSlot(i));
    }
    for (const BlendOverrideInfoPtr& info : m_kBlendOverrides)
    {
        RegisterMapTexture(stream, info->m_pkMap);
    }
    RegisterMapTexture(stream, m_pkAdditionalMap);
    return true;
}

void GenericShaderTexturingProperty::SaveBinary(NiStream& stream)
{
    NiTexturingProperty::SaveBinary(stream);
    auto saveTint = [&stream](const TintChannel& channel)
    {
        stream.WriteArray(channel.m_afValue, 4);
        for (const NiColor& colour : channel.m_akColors)
        {
            SaveColour(stream, colour);
        }
    };
    stream.Write(m_iSelectedVariation);
    SaveOptionalMap(stream, m_pkBaseBlendMap);
    SaveOptionalMap(stream, m_pkGlowBlendMap);
    stream.Write(m_iTintSource);
    saveTint(m_akTint[0]);
    saveTint(m_akTint[1]);
    WriteFlag(stream, m_bTintDirty);
    SaveOptionalMap(stream, m_pkTintMaskMap);
    SaveOptionalMap(stream, m_pkTintMaskBlendMap);
    SaveOptionalMap(stream, m_pkNormalMap);
    SaveOptionalMap(stream, m_pkParallaxMap);
    stream.Write(m_fParallaxOffset);
    stream.Write(m_fParallaxScale);
    WriteFlag(stream, m_bHasBlendMaps);
    WriteFlag(stream, m_bFresnelEnabled);
    SaveColour(stream, m_kFresnelGlancing);
    SaveColour(stream, m_kFresnelFacing);
    stream.Write(m_iEnvironmentSource);
    SaveOptionalMap(stream, m_pkEnvironmentMap);
    SaveOptionalMap(stream, m_pkReflectMap);
    SaveOptionalMap(stream, m_pkReflectBlendMap);
    WriteFlag(stream, m_bSpecularEnabled);
    stream.Write(m_fShininess);
    SaveOptionalMap(stream, m_pkSpecularMaskMap);
    SaveOptionalMap(stream, m_pkSpecularMaskBlendMap);
    stream.Write(m_iShininessSource);
    SaveColour(stream, m_kDarkMapLightingScale);
    stream.Write(m_fDepthPrePassDistance);
    stream.Write(static_cast<uint32_t>(m_kBlendOverrides.size()));
    for (const BlendOverrideInfoPtr& info : m_kBlendOverrides)
    {
        stream.Write(info->m_uiBlendMode);
        stream.Write(info->m_fAlphaFactor);
        SaveOptionalMap(stream, info->m_pkMap);
    }
    stream.Write(static_cast<uint32_t>(m_kTextureOverlays.size()));
    for (const TextureOverlayInfoPtr& info : m_kTextureOverlays)
    {
        stream.Write(info->m_fAlphaWindow);
        stream.Write(info->m_uiFirst);
        stream.Write(info->m_uiGeneratedCoordinates);
        stream.Write(info->m_uiOrderKey);
        stream.Write(info->m_iPushAmount);
    }
    stream.Write(m_fDistanceFadeStart);
    stream.Write(m_fDistanceFadeEnd);
    SaveOptionalMap(stream, m_pkAdditionalMap);
}

bool GenericShaderTexturingProperty::IsEqual(NiObject* object)
{
    if (!NiTexturingProperty::IsEqual(object) || !NiIsKindOfClass(GenericShaderTexturingProperty, object))
    {
        return false;
    }
    auto* other = static_cast<GenericShaderTexturingProperty*>(object);
    for (uint32_t i = 0; i < kStreamMapCount; ++i)
    {
        if (!SameShaderMap(*StreamMapSlot(i), *other->StreamMapSlot(i)))
        {
            return false;
        }
    }
    for (uint32_t c = 0; c < 2; ++c)
    {
        const TintChannel& a = m_akTint[c];
        const TintChannel& b = other->m_akTint[c];
        if (std::memcmp(a.m_afValue, b.m_afValue, sizeof(a.m_afValue)) != 0 ||
            !std::equal(a.m_akColors, a.m_akColors + 3, b.m_akColors))
        {
            return false;
        }
    }
    if (m_iSelectedVariation != other->m_iSelectedVariation || m_iTintSource != other->m_iTintSource ||
        m_bTintDirty != other->m_bTintDirty || m_fParallaxOffset != other->m_fParallaxOffset ||
        m_fParallaxScale != other->m_fParallaxScale || m_bHasBlendMaps != other->m_bHasBlendMaps ||
        m_bFresnelEnabled != other->m_bFresnelEnabled || m_kFresnelGlancing != other->m_kFresnelGlancing ||
        m_kFresnelFacing != other->m_kFresnelFacing || m_iEnvironmentSource != other->m_iEnvironmentSource ||
        m_bSpecularEnabled != other->m_bSpecularEnabled || m_fShininess != other->m_fShininess ||
        m_iShininessSource != other->m_iShininessSource ||
        m_kDarkMapLightingScale != other->m_kDarkMapLightingScale ||
        m_fDepthPrePassDistance != other->m_fDepthPrePassDistance)
    {
        return false;
    }
    if (m_kBlendOverrides.size() != other->m_kBlendOverrides.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_kBlendOverrides.size(); ++i)
    {
        const BlendOverrideInfo& a = *m_kBlendOverrides[i];
        const BlendOverrideInfo& b = *other->m_kBlendOverrides[i];
        if (a.m_uiBlendMode != b.m_uiBlendMode || a.m_fAlphaFactor != b.m_fAlphaFactor ||
            !SameShaderMap(a.m_pkMap, b.m_pkMap))
        {
            return false;
        }
    }
    if (m_kTextureOverlays.size() != other->m_kTextureOverlays.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_kTextureOverlays.size(); ++i)
    {
        const TextureOverlayInfo& a = *m_kTextureOverlays[i];
        const TextureOverlayInfo& b = *other->m_kTextureOverlays[i];
        if (a.m_fAlphaWindow != b.m_fAlphaWindow || a.m_uiFirst != b.m_uiFirst ||
            a.m_uiGeneratedCoordinates != b.m_uiGeneratedCoordinates || a.m_uiOrderKey != b.m_uiOrderKey ||
            a.m_iPushAmount != b.m_iPushAmount || a.m_spPropertyState != b.m_spPropertyState)
        {
            return false;
        }
    }
    return m_fDistanceFadeStart == other->m_fDistanceFadeStart &&
           m_fDistanceFadeEnd == other->m_fDistanceFadeEnd &&
           SameShaderMap(m_pkAdditionalMap, other->m_pkAdditionalMap);
}

NiObject* GenericShaderTexturingProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new GenericShaderTexturingProperty;
    CopyMembers(clone, cloning);
    for (uint32_t i = 0; i < kStreamMapCount; ++i)
    {
        clone->Replace(*clone->StreamMapSlot(i), CopyShaderMap(*StreamMapSlot(i)));
    }
    clone->Replace(clone->m_pkAdditionalMap, CopyShaderMap(m_pkAdditionalMap));
    clone->m_iSelectedVariation = m_iSelectedVariation;
    clone->m_iTintSource = m_iTintSource;
    clone->m_akTint[0] = m_akTint[0];
    clone->m_akTint[1] = m_akTint[1];
    clone->m_bTintDirty = m_bTintDirty;
    clone->m_fParallaxOffset = m_fParallaxOffset;
    clone->m_fParallaxScale = m_fParallaxScale;
    clone->m_bHasBlendMaps = m_bHasBlendMaps;
    clone->m_bFresnelEnabled = m_bFresnelEnabled;
    clone->m_kFresnelGlancing = m_kFresnelGlancing;
    clone->m_kFresnelFacing = m_kFresnelFacing;
    clone->m_iEnvironmentSource = m_iEnvironmentSource;
    clone->m_bSpecularEnabled = m_bSpecularEnabled;
    clone->m_fShininess = m_fShininess;
    clone->m_iShininessSource = m_iShininessSource;
    clone->m_kDarkMapLightingScale = m_kDarkMapLightingScale;
    clone->m_fDepthPrePassDistance = m_fDepthPrePassDistance;
    clone->m_fDistanceFadeStart = m_fDistanceFadeStart;
    clone->m_fDistanceFadeEnd = m_fDistanceFadeEnd;
    clone->m_pkOwningOverlay = m_pkOwningOverlay;
    for (const BlendOverrideInfoPtr& info : m_kBlendOverrides)
    {
        BlendOverrideInfoPtr copy = new BlendOverrideInfo;
        copy->m_uiBlendMode = info->m_uiBlendMode;
        copy->m_fAlphaFactor = info->m_fAlphaFactor;
        copy->m_pkMap = CopyShaderMap(info->m_pkMap);
        clone->AddBlendOverride(copy);
    }
    for (const TextureOverlayInfoPtr& info : m_kTextureOverlays)
    {
        TextureOverlayInfoPtr copy = new TextureOverlayInfo;
        copy->m_fAlphaWindow = info->m_fAlphaWindow;
        copy->m_uiFirst = info->m_uiFirst;
        copy->m_uiGeneratedCoordinates = info->m_uiGeneratedCoordinates;
        copy->m_uiOrderKey = info->m_uiOrderKey;
        copy->m_iPushAmount = info->m_iPushAmount;
        copy->m_spPropertyState = info->m_spPropertyState;
        copy->m_kHolders.push_back(clone);
        clone->m_kTextureOverlays.push_back(copy);
    }
    return clone;
}

// ---------------------------------------------------------------------------------------------
// Overrides and overlays

uint32_t GenericShaderTexturingProperty::GetBlendMode() const
{
    return m_kBlendOverrides.empty() ? 0u : m_kBlendOverrides.front()->m_uiBlendMode;
}

float GenericShaderTexturingProperty::GetBlendAlphaFactor() const
{
    float factor = 1.0f;
    for (const BlendOverrideInfoPtr& info : m_kBlendOverrides)
    {
        factor *= info->m_fAlphaFactor;
    }
    return factor;
}

void GenericShaderTexturingProperty::AddBlendOverride(BlendOverrideInfo* info)
{
    if (info == nullptr)
    {
        return;
    }
    info->m_kHolders.push_back(this);
    m_kBlendOverrides.emplace_back(info);
}

void GenericShaderTexturingProperty::RemoveBlendOverride(BlendOverrideInfo* info)
{
    if (info == nullptr)
    {
        return;
    }
    BlendOverrideInfoPtr keep = info;
    DropHolder(info->m_kHolders, this);
    m_kBlendOverrides.erase(std::remove(m_kBlendOverrides.begin(), m_kBlendOverrides.end(), keep),
                            m_kBlendOverrides.end());
}

void GenericShaderTexturingProperty::AddTextureOverlay(TextureOverlayInfo* info)
{
    if (info == nullptr)
    {
        return;
    }
    auto place = m_kTextureOverlays.end();
    if (info->m_uiOrderKey != 0)
    {
        place = std::find_if(m_kTextureOverlays.begin(), m_kTextureOverlays.end(),
                             [key = info->m_uiOrderKey](const TextureOverlayInfoPtr& held)
                             { return held->m_uiOrderKey == 0 || held->m_uiOrderKey > key; });
    }
    m_kTextureOverlays.insert(place, TextureOverlayInfoPtr(info));
    info->m_kHolders.push_back(this);
}

void GenericShaderTexturingProperty::RemoveTextureOverlay(TextureOverlayInfo* info)
{
    if (info == nullptr)
    {
        return;
    }
    TextureOverlayInfoPtr keep = info;
    m_kTextureOverlays.erase(std::remove(m_kTextureOverlays.begin(), m_kTextureOverlays.end(), keep),
                             m_kTextureOverlays.end());
    DropHolder(info->m_kHolders, this);
}

void GenericShaderTexturingProperty::TransferOverrides(GenericShaderTexturingProperty* from,
                                                       GenericShaderTexturingProperty* to)
{
    if (from == nullptr || to == nullptr || from == to)
    {
        return;
    }
    for (const BlendOverrideInfoPtr& info : from->m_kBlendOverrides)
    {
        to->m_kBlendOverrides.push_back(info);
        info->m_kHolders.push_back(to);
        DropHolder(info->m_kHolders, from);
    }
    for (const TextureOverlayInfoPtr& info : from->m_kTextureOverlays)
    {
        to->m_kTextureOverlays.push_back(info);
        info->m_kHolders.push_back(to);
        DropHolder(info->m_kHolders, from);
    }
}

void GenericShaderTexturingProperty::ClearNormalMap()
{
    Replace(m_pkNormalMap, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Tint

void GenericShaderTexturingProperty::ResolveTint()
{
    m_bTintDirty = false;
    if (m_iTintSource == 0)
    {
        for (TintChannel& channel : m_akTint)
        {
            channel.m_akColors[0] = NiColor(0.0f, 0.0f, 0.0f);
            channel.m_akColors[1] = NiColor(1.0f, 1.0f, 1.0f);
        }
        return;
    }
    // The art database may know a tint record for the base and mask pair; nothing fills the
    // channels from it, they keep their streamed or default values.
    const char* base = BareTextureName(GetBaseMap());
    const char* mask = BareTextureName(m_pkTintMaskMap);
    if (base != nullptr && mask != nullptr)
    {
        (void)CorvAssets::FindTexturePair(base, CorvAssets::GetDatabase(), mask);
    }
}

const NiColor* GenericShaderTexturingProperty::GetTintChannelColors(uint32_t channel)
{
    if (m_bTintDirty)
    {
        ResolveTint();
    }
    return m_akTint[channel & 1].m_akColors;
}

// ---------------------------------------------------------------------------------------------
// Building from a plain property

void GenericShaderTexturingProperty::CopyBaseMaps(const NiTexturingProperty* source, const char* prefix)
{
    if (source != nullptr)
    {
        static constexpr uint32_t kSlots[] = {BASE_INDEX, DARK_INDEX, DETAIL_INDEX, GLOW_INDEX};
        for (uint32_t slot : kSlots)
        {
            const Map* from = slot < source->GetMaps().GetSize() ? source->GetMap(slot) : nullptr;
            if (from == nullptr)
            {
                continue;
            }
            Map* copy = new Map(*from);
            Map* old = slot < GetMaps().GetSize() ? GetMap(slot) : nullptr;
            SetMap(slot, copy);
            delete old;
            RetargetMapControllers(const_cast<NiTexturingProperty*>(source), this, from, copy);
            PrefixTextureName(copy, prefix);
        }
    }
    m_akTint[0].m_afValue[3] = 1.0f;
    m_akTint[1].m_afValue[3] = 1.0f;
}

int32_t GenericShaderTexturingProperty::BuildFromTexturingProperty(NiGeometry* geometry,
                                                                   const NiTexturingProperty* source,
                                                                   int32_t requestedIndex, const char* name,
                                                                   const char* prefix)
{
    if (geometry != nullptr && geometry->GetName().Exists())
    {
        ParseDistanceFade(geometry->GetName(), m_fDistanceFadeStart, m_fDistanceFadeEnd);
    }
    if (source != nullptr)
    {
        SetApplyMode(source->GetApplyMode());
        const NiMapArray& maps = source->GetMaps();
        for (uint32_t slot = 0; slot < maps.GetSize(); ++slot)
        {
            const Map* from = maps.GetAt(slot);
            if (from == nullptr)
            {
                continue;
            }
            Map* copy = CopySlotMap(slot, from);
            if (slot < DECAL_BASE)
            {
                Map* old = slot < GetMaps().GetSize() ? GetMap(slot) : nullptr;
                SetMap(slot, copy);
                delete old;
            }
            else
            {
                SetDecalMap(slot - DECAL_BASE, copy);
            }
        }
        if (source->GetShaderMapCount() == 0)
        {
            for (uint32_t slot = 0; slot < GetMaps().GetSize(); ++slot)
            {
                PrefixTextureName(GetMap(slot), prefix);
            }
        }
    }

    const uint8_t* record = geometry != nullptr ? GetBinVariation(geometry) : nullptr;
    if (record == nullptr && geometry != nullptr &&
        geometry->GetExtraData(NiFixedString("BinVariation")) == nullptr)
    {
        record = CreateBinVariation(geometry);
    }
    if (record == nullptr)
    {
        CopyBaseMaps(source, prefix);
        m_iSelectedVariation = 0;
        return 0;
    }

    const BinVariation::Header header = BinVariation::ReadHeader(record);
    m_sLightmapCoordinateSet = header.m_sLightmapCoordinateSet;
    m_sLightmapPage = header.m_sLightmapPage;
    const int32_t chosen = BinVariation::ChooseVariation(record, requestedIndex, name, true);
    m_iSelectedVariation = chosen;
    const BinVariation::Entry entry = BinVariation::ReadEntry(record, static_cast<uint32_t>(chosen));

    auto sourceMap = [source](int16_t index) -> const ShaderMap*
    {
        if (source == nullptr || index < 0 || static_cast<uint32_t>(index) >= source->GetShaderMapCount())
        {
            return nullptr;
        }
        return source->GetShaderMap(static_cast<uint32_t>(index));
    };
    auto toSlot = [&](BinVariation::MapField field, uint32_t slot)
    {
        const ShaderMap* from = sourceMap(entry.m_asMaps[field]);
        if (from == nullptr)
        {
            return;
        }
        Map* copy = new Map(*from);
        Map* old = slot < GetMaps().GetSize() ? GetMap(slot) : nullptr;
        SetMap(slot, copy);
        delete old;
        RetargetMapControllers(const_cast<NiTexturingProperty*>(source), this, from, copy);
        PrefixTextureName(copy, prefix);
    };
    auto toOwn = [&](BinVariation::MapField field, ShaderMap*& slot, bool blend)
    {
        const ShaderMap* from = sourceMap(entry.m_asMaps[field]);
        if (from == nullptr)
        {
            return;
        }
        ShaderMap* copy = new ShaderMap(*from);
        Replace(slot, copy);
        if (blend)
        {
            m_bHasBlendMaps = true;
        }
        RetargetMapControllers(const_cast<NiTexturingProperty*>(source), this, from, copy);
        PrefixTextureName(copy, prefix);
    };
    toSlot(BinVariation::kBase, BASE_INDEX);
    toOwn(BinVariation::kBaseBlend, m_pkBaseBlendMap, true);
    toSlot(BinVariation::kDark, DARK_INDEX);
    toSlot(BinVariation::kDetail, DETAIL_INDEX);
    toSlot(BinVariation::kGlow, GLOW_INDEX);
    toOwn(BinVariation::kGlowBlend, m_pkGlowBlendMap, true);
    toOwn(BinVariation::kNormal, m_pkNormalMap, false);
    toOwn(BinVariation::kParallax, m_pkParallaxMap, false);
    toOwn(BinVariation::kReflect, m_pkReflectMap, false);
    toOwn(BinVariation::kReflectBlend, m_pkReflectBlendMap, true);
    toOwn(BinVariation::kSpecularMask, m_pkSpecularMaskMap, false);
    toOwn(BinVariation::kSpecularMaskBlend, m_pkSpecularMaskBlendMap, true);
    toOwn(BinVariation::kTintMask, m_pkTintMaskMap, false);
    toOwn(BinVariation::kTintMaskBlend, m_pkTintMaskBlendMap, false);
    toOwn(BinVariation::kEnvironment, m_pkEnvironmentMap, false);

    m_kDarkMapLightingScale = entry.m_kDarkMapLightingScale;
    m_fParallaxOffset = entry.m_fParallaxOffset;
    m_fParallaxScale = entry.m_fParallaxScale;
    m_bSpecularEnabled = entry.m_bSpecularEnabled;
    m_iEnvironmentSource = entry.m_iEnvironmentSource;
    m_fShininess = entry.m_fShininess;
    m_iShininessSource = entry.m_iShininessSource;
    m_bFresnelEnabled = entry.m_bFresnelEnabled;
    m_kFresnelGlancing = entry.m_kFresnelGlancing;
    m_kFresnelFacing = entry.m_kFresnelFacing;
    m_iTintSource = entry.m_iTintSource;
    if (m_iEnvironmentSource < 0 || m_iEnvironmentSource > 2 ||
        (m_iEnvironmentSource == 1 && m_pkEnvironmentMap == nullptr))
    {
        m_iEnvironmentSource = 0;
    }
    if (m_iShininessSource < 0 || m_iShininessSource > 2 || m_pkSpecularMaskMap == nullptr)
    {
        m_iShininessSource = 0;
    }
    if (m_iTintSource < 0 || m_iTintSource > 3 || (m_iTintSource == 3 && m_pkTintMaskMap == nullptr))
    {
        m_iTintSource = 0;
    }
    m_bTintDirty = m_iTintSource != 0;
    m_akTint[0].m_afValue[3] = 0.0f;
    m_akTint[1].m_afValue[3] = 0.0f;
    return chosen;
}
