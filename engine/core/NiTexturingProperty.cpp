// Texturing property: map records and their streaming, decal and shader-map bookkeeping, the
// relocation of decal maps in old files, cloning, comparison and viewer lines.
#include "engine/core/NiTexturingProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"

#include <strings.h>

NiImplementRTTI(NiTexturingProperty, NiProperty);

namespace
{
constexpr uint32_t kVersionFlags = 0x14010002;     // 20.1.0.2
constexpr uint32_t kVersionParallax = 0x14020005;  // 20.2.0.5
constexpr uint32_t kVersionPS2Fields = 0x0A010004; // 10.1.0.4
constexpr uint16_t kDecalCountMask = 0x0FF0;

constexpr const char* kMapNameTexts[NiTexturingProperty::kMapNameCount] = {
    "Base", "Dark", "Detail", "Gloss", "Glow", "Bump", "Normal", "Parallax", "Decal", "Shader"};
constexpr const char* kMapLabels[NiTexturingProperty::INDEX_MAX] = {
    "MultiTexture Base Map", "MultiTexture Dark Map", "MultiTexture Detail Map", "MultiTexture Gloss Map",
    "MultiTexture Glow Map", "MultiTexture Bump Map", "MultiTexture Normal Map", "MultiTexture Parallax Map"};
constexpr const char* kClampNames[] = {"CLAMP_S_CLAMP_T", "CLAMP_S_WRAP_T", "WRAP_S_CLAMP_T",
                                       "WRAP_S_WRAP_T"};
constexpr const char* kFilterNames[] = {"FILTER_NEAREST",         "FILTER_BILERP",
                                        "FILTER_TRILERP",         "FILTER_NEAREST_MIPNEAREST",
                                        "FILTER_NEAREST_MIPLERP", "FILTER_BILERP_MIPNEAREST"};

NiFixedString s_mapNames[NiTexturingProperty::kMapNameCount];

void AddMapLines(NiViewerStringsArray* strings, const NiTexturingProperty::Map* map)
{
    const uint32_t clamp = map->GetClampMode();
    const uint32_t filter = map->GetFilterMode();
    NiAddViewerString(strings,
                      NiGetViewerString("m_spTexture ", static_cast<const void*>(map->GetTexture())));
    NiAddViewerString(strings,
                      NiGetViewerString("Clamp Mode ", clamp < 4 ? kClampNames[clamp] : "UNKNOWN!!!"));
    NiAddViewerString(strings,
                      NiGetViewerString("Filter Mode", filter < 6 ? kFilterNames[filter] : "UNKNOWN!!!"));
    NiAddViewerString(strings, NiGetViewerString("Texture Coord Index ", map->GetTextureIndex()));
}

bool SameMap(const NiTexturingProperty::Map* a, const NiTexturingProperty::Map* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return a->GetMapClass() == b->GetMapClass() && a->IsEqual(b);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Map records

NiTexturingProperty::Map::Map() = default;

NiTexturingProperty::Map::Map(NiTexture* texture, uint32_t textureIndex, uint32_t clamp, uint32_t filter)
    : m_usFlags(static_cast<uint16_t>((textureIndex & 0xFF) | (filter & 0xF) << 8 | (clamp & 0x3) << 12)),
      m_spTexture(texture)
{
}

NiTexturingProperty::Map::Map(const Map& other)
    : NiMemObject(), m_usFlags(other.m_usFlags), m_spTexture(other.m_spTexture)
{
    if (other.m_pkTextureTransform != nullptr)
    {
        const NiTextureTransform& t = *other.m_pkTextureTransform;
        m_pkTextureTransform = new NiTextureTransform(t.GetTranslate(), t.GetRotate(), t.GetScale(),
                                                      t.GetCenter(), t.GetTransformMethod());
        m_pkTextureTransform->UpdateMatrix();
    }
}

NiTexturingProperty::Map::~Map()
{
    delete m_pkTextureTransform;
}

void NiTexturingProperty::Map::SetClampMode(uint32_t clamp)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x3000) | (clamp & 0x3) << 12);
}

void NiTexturingProperty::Map::SetFilterMode(uint32_t filter)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x0F00) | (filter & 0xF) << 8);
}

void NiTexturingProperty::Map::SetTextureIndex(uint32_t index)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x00FF) | (index & 0xFF));
}

void NiTexturingProperty::Map::SetTextureTransform(NiTextureTransform* transform)
{
    if (transform != m_pkTextureTransform)
    {
        delete m_pkTextureTransform;
        m_pkTextureTransform = transform;
    }
}

void NiTexturingProperty::Map::LoadBinary(NiStream& stream)
{
    stream.ReadLinkID();
    const uint32_t version = stream.GetFileVersion();
    if (version >= kVersionFlags)
    {
        stream.Read(m_usFlags);
    }
    else
    {
        uint32_t clamp = 0;
        uint32_t filter = 0;
        uint32_t index = 0;
        stream.Read(clamp);
        stream.Read(filter);
        stream.Read(index);
        SetClampMode(clamp);
        SetFilterMode(filter);
        SetTextureIndex(index);
    }
    if (version < kVersionPS2Fields)
    {
        uint16_t dropped[2];
        stream.ReadArray(dropped, 2);
    }
    uint8_t hasTransform = 0;
    stream.Read(hasTransform);
    SetTextureTransform(nullptr);
    if (hasTransform != 0)
    {
        NiPoint2 translate;
        NiPoint2 scale;
        NiPoint2 center;
        float rotate = 0.0f;
        uint32_t method = NiTextureTransform::MAYA_TRANSFORM;
        translate.LoadBinary(stream);
        scale.LoadBinary(stream);
        stream.Read(rotate);
        stream.Read(method);
        center.LoadBinary(stream);
        m_pkTextureTransform = new NiTextureTransform(translate, rotate, scale, center, method);
        m_pkTextureTransform->MarkDirty();
    }
}

void NiTexturingProperty::Map::SaveBinary(NiStream& stream)
{
    stream.SaveLinkID(m_spTexture);
    stream.Write(m_usFlags);
    stream.Write(static_cast<uint8_t>(m_pkTextureTransform != nullptr ? 1 : 0));
    if (m_pkTextureTransform != nullptr)
    {
        m_pkTextureTransform->GetTranslate().SaveBinary(stream);
        m_pkTextureTransform->GetScale().SaveBinary(stream);
        stream.Write(m_pkTextureTransform->GetRotate());
        stream.Write(m_pkTextureTransform->GetTransformMethod());
        m_pkTextureTransform->GetCenter().SaveBinary(stream);
    }
}

bool NiTexturingProperty::Map::IsEqual(const Map* other) const
{
    const NiTexture* a = m_spTexture;
    NiTexture* b = other->m_spTexture;
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && !m_spTexture->IsEqual(b)))
    {
        return false;
    }
    if (m_usFlags != other->m_usFlags)
    {
        return false;
    }
    if ((m_pkTextureTransform == nullptr) != (other->m_pkTextureTransform == nullptr))
    {
        return false;
    }
    return m_pkTextureTransform == nullptr || *m_pkTextureTransform == *other->m_pkTextureTransform;
}

void NiTexturingProperty::BumpMap::LoadBinary(NiStream& stream)
{
    Map::LoadBinary(stream);
    stream.Read(m_fLumaScale);
    stream.Read(m_fLumaOffset);
    stream.Read(m_fBumpMat00);
    stream.Read(m_fBumpMat01);
    stream.Read(m_fBumpMat10);
    stream.Read(m_fBumpMat11);
}

void NiTexturingProperty::BumpMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_fLumaScale);
    stream.Write(m_fLumaOffset);
    stream.Write(m_fBumpMat00);
    stream.Write(m_fBumpMat01);
    stream.Write(m_fBumpMat10);
    stream.Write(m_fBumpMat11);
}

bool NiTexturingProperty::BumpMap::IsEqual(const Map* other) const
{
    const auto* bump = static_cast<const BumpMap*>(other);
    return Map::IsEqual(other) && m_fLumaScale == bump->m_fLumaScale &&
           m_fLumaOffset == bump->m_fLumaOffset && m_fBumpMat00 == bump->m_fBumpMat00 &&
           m_fBumpMat01 == bump->m_fBumpMat01 && m_fBumpMat10 == bump->m_fBumpMat10 &&
           m_fBumpMat11 == bump->m_fBumpMat11;
}

void NiTexturingProperty::ParallaxMap::LoadBinary(NiStream& stream)
{
    Map::LoadBinary(stream);
    stream.Read(m_fOffset);
}

void NiTexturingProperty::ParallaxMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_fOffset);
}

bool NiTexturingProperty::ParallaxMap::IsEqual(const Map* other) const
{
    return Map::IsEqual(other) && m_fOffset == static_cast<const ParallaxMap*>(other)->m_fOffset;
}

void NiTexturingProperty::ShaderMap::LoadBinary(NiStream& stream)
{
    Map::LoadBinary(stream);
    stream.Read(m_uiID);
}

void NiTexturingProperty::ShaderMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_uiID);
}

bool NiTexturingProperty::ShaderMap::IsEqual(const Map* other) const
{
    return Map::IsEqual(other) && m_uiID == static_cast<const ShaderMap*>(other)->m_uiID;
}

// ---------------------------------------------------------------------------------------------
// The property

NiTexturingProperty::NiTexturingProperty() : m_kMaps(INDEX_MAX + 1, 1)
{
    for (uint32_t i = 0; i <= INDEX_MAX; ++i)
    {
        m_kMaps.SetAt(i, nullptr);
    }
}

NiTexturingProperty::NiTexturingProperty(const char* filename) : NiTexturingProperty()
{
    NiSourceTexturePtr texture = NiSourceTexture::Create(filename, NiTexture::FormatPrefs(),
                                                         NiSourceTexture::GetUseLoadDirectToRendererHint());
    m_kMaps.SetAt(BASE_INDEX, new Map(texture, 0, WRAP_S_WRAP_T, FILTER_BILERP));
}

NiTexturingProperty::NiTexturingProperty(NiPixelData* pixels) : NiTexturingProperty()
{
    NiSourceTexturePtr texture = NiSourceTexture::Create(pixels);
    m_kMaps.SetAt(BASE_INDEX, new Map(texture, 0, WRAP_S_WRAP_T, FILTER_BILERP));
}

NiTexturingProperty::~NiTexturingProperty()
{
    DeleteAllMaps();
}

void NiTexturingProperty::DeleteAllMaps()
{
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        delete m_kMaps.GetAt(i);
    }
    m_kMaps.RemoveAll();
    if (m_pkShaderMaps != nullptr)
    {
        for (uint32_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
        {
            delete m_pkShaderMaps->GetAt(i);
        }
        delete m_pkShaderMaps;
        m_pkShaderMaps = nullptr;
    }
}

void NiTexturingProperty::SetApplyMode(uint32_t mode)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x000E) | (mode & 0x7) << 1);
}

void NiTexturingProperty::SetDecalMapCount(uint32_t count)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~kDecalCountMask) | (count & 0xFF) << 4);
}

NiTexturingProperty::BumpMap* NiTexturingProperty::GetBumpMap() const
{
    Map* map = GetMap(BUMP_INDEX);
    return map != nullptr && map->GetMapClass() == MAP_CLASS_BUMP ? static_cast<BumpMap*>(map) : nullptr;
}

NiTexturingProperty::ParallaxMap* NiTexturingProperty::GetParallaxMap() const
{
    Map* map = GetMap(PARALLAX_INDEX);
    return map != nullptr && map->GetMapClass() == MAP_CLASS_PARALLAX ? static_cast<ParallaxMap*>(map)
                                                                      : nullptr;
}

void NiTexturingProperty::SetMap(uint32_t slot, Map* map)
{
    if (slot >= INDEX_MAX)
    {
        return;
    }
    m_kMaps.SetAtGrow(slot, map);
    if (slot != BASE_INDEX)
    {
        UpdateMultiTextureFlag(map);
    }
}

void NiTexturingProperty::SetBaseTexture(NiTexture* texture)
{
    if (GetBaseMap() == nullptr)
    {
        m_kMaps.SetAtGrow(BASE_INDEX, new Map);
    }
    GetBaseMap()->SetTexture(texture);
}

void NiTexturingProperty::SetBaseClampMode(uint32_t clamp)
{
    if (GetBaseMap() == nullptr)
    {
        m_kMaps.SetAtGrow(BASE_INDEX, new Map);
    }
    GetBaseMap()->SetClampMode(clamp);
}

void NiTexturingProperty::SetBaseFilterMode(uint32_t filter)
{
    if (GetBaseMap() == nullptr)
    {
        m_kMaps.SetAtGrow(BASE_INDEX, new Map);
    }
    GetBaseMap()->SetFilterMode(filter);
}

void NiTexturingProperty::SetDecalMap(uint32_t decal, Map* map)
{
    const uint32_t slot = DECAL_BASE + decal;
    if (decal >= kMaxDecalMaps)
    {
        return;
    }
    uint32_t count = GetDecalMapCount();
    if (slot >= m_kMaps.GetSize())
    {
        if (map == nullptr || count >= kMaxDecalMaps || !m_kMaps.SetAtGrow(slot, map))
        {
            return;
        }
        SetDecalMapCount(count + 1);
    }
    else
    {
        Map* old = m_kMaps.GetAt(slot);
        if (map != nullptr && old == nullptr)
        {
            if (count >= kMaxDecalMaps)
            {
                return;
            }
            ++count;
        }
        else if (map == nullptr && old != nullptr)
        {
            --count;
        }
        SetDecalMapCount(count);
        m_kMaps.SetAt(slot, map);
        if (old != nullptr && old != map)
        {
            delete old;
        }
    }
    UpdateMultiTextureFlag(map);
}

NiTexturingProperty::ShaderMap* NiTexturingProperty::GetShaderMap(uint32_t index) const
{
    return m_pkShaderMaps != nullptr ? m_pkShaderMaps->GetAt(index) : nullptr;
}

void NiTexturingProperty::SetShaderMap(uint32_t index, ShaderMap* map)
{
    if (m_pkShaderMaps == nullptr)
    {
        m_pkShaderMaps = new NiShaderMapArray(0, 1);
    }
    if (index < m_pkShaderMaps->GetSize())
    {
        ShaderMap* old = m_pkShaderMaps->GetAt(index);
        m_pkShaderMaps->SetAt(index, map);
        if (old != nullptr && old != map)
        {
            delete old;
        }
    }
    else if (map != nullptr)
    {
        m_pkShaderMaps->SetAtGrow(index, map);
    }
}

void NiTexturingProperty::UpdateMultiTextureFlag(const Map* map)
{
    bool multi = map != nullptr;
    for (uint32_t i = 1; !multi && i < m_kMaps.GetSize(); ++i)
    {
        multi = m_kMaps.GetAt(i) != nullptr;
    }
    m_usFlags = static_cast<uint16_t>(multi ? (m_usFlags | 1) : (m_usFlags & ~1));
}

const NiFixedString& NiTexturingProperty::GetMapNameFromID(uint32_t id)
{
    static const NiFixedString kNone;
    return id < kMapNameCount ? s_mapNames[id] : kNone;
}

bool NiTexturingProperty::GetMapIDFromName(const NiFixedString& name, uint32_t& id)
{
    if (!name.Exists())
    {
        return false;
    }
    for (uint32_t i = 0; i < kMapNameCount; ++i)
    {
        if (name == s_mapNames[i] || strcasecmp(name, kMapNameTexts[i]) == 0)
        {
            id = i;
            return true;
        }
    }
    return false;
}

void NiTexturingProperty::StaticStartup()
{
    for (uint32_t i = 0; i < kMapNameCount; ++i)
    {
        s_mapNames[i] = kMapNameTexts[i];
    }
    NiPropertyState::SetDefaultProperty(new NiTexturingProperty);
}

void NiTexturingProperty::StaticShutdown()
{
    for (NiFixedString& name : s_mapNames)
    {
        name = static_cast<const char*>(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Cloning and streaming

NiObject* NiTexturingProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTexturingProperty;
    CopyMembers(clone, cloning);
    return clone;
}

void NiTexturingProperty::CopyMembers(NiTexturingProperty* dest, NiCloningProcess& cloning)
{
    NiObjectNET::CopyMembers(dest, cloning);
    dest->DeleteAllMaps();
    dest->m_usFlags = m_usFlags;
    dest->m_kMaps.SetSize(m_kMaps.GetAllocatedSize());
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        const Map* map = m_kMaps.GetAt(i);
        dest->m_kMaps.SetAt(i, map != nullptr ? map->Clone() : nullptr);
    }
    if (m_pkShaderMaps != nullptr)
    {
        dest->m_pkShaderMaps = new NiShaderMapArray(m_pkShaderMaps->GetAllocatedSize(), 1);
        for (uint32_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
        {
            const ShaderMap* map = m_pkShaderMaps->GetAt(i);
            dest->m_pkShaderMaps->SetAt(i, map != nullptr ? new ShaderMap(*map) : nullptr);
        }
    }
}

void NiTexturingProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    DeleteAllMaps();
    const uint32_t version = stream.GetFileVersion();
    if (version >= kVersionFlags)
    {
        stream.Read(m_usFlags);
        m_usFlags = static_cast<uint16_t>(m_usFlags & ~kDecalCountMask);
    }
    else
    {
        uint32_t apply = APPLY_MODULATE;
        stream.Read(apply);
        if (apply == 3 || apply == 4)
        {
            apply = APPLY_MODULATE;
        }
        SetApplyMode(apply);
    }
    uint32_t count = 0;
    stream.Read(count);
    // The decal count lives in eight flag bits; old files may add two relocated decals.
    const bool oldLayout = version < kVersionParallax;
    const uint32_t maxCount = DECAL_BASE + kMaxDecalMaps - (oldLayout ? 2 : 0);
    if (count > maxCount || count > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        m_uiLoadedMapCount = 0;
        return;
    }
    m_uiLoadedMapCount = count;
    m_kMaps.SetSize(oldLayout && count > 6 ? count + 2 : count);
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        uint8_t hasMap = 0;
        stream.Read(hasMap);
        Map* map = nullptr;
        if (hasMap != 0)
        {
            if (i == BUMP_INDEX)
                map = new BumpMap;
            else if (i == PARALLAX_INDEX && !oldLayout)
                map = new ParallaxMap;
            else
                map = new Map;
            map->LoadBinary(stream);
        }
        m_kMaps.SetAt(i, map);
    }
    uint32_t shaderCount = 0;
    stream.Read(shaderCount);
    if (shaderCount > NiShaderMapArray::kMaxCapacity || shaderCount > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return;
    }
    if (shaderCount != 0)
    {
        m_pkShaderMaps = new NiShaderMapArray(shaderCount, 1);
        for (uint32_t i = 0; i < shaderCount && !stream.IsCorrupt(); ++i)
        {
            uint8_t hasMap = 0;
            stream.Read(hasMap);
            ShaderMap* map = nullptr;
            if (hasMap != 0)
            {
                map = new ShaderMap;
                map->LoadBinary(stream);
            }
            m_pkShaderMaps->SetAt(i, map);
        }
    }
    UpdateMultiTextureFlag(nullptr);
}

void NiTexturingProperty::LinkObject(NiStream& stream)
{
    NiProperty::LinkObject(stream);
    uint32_t decals = 0;
    for (uint32_t i = 0; i < m_uiLoadedMapCount && i < m_kMaps.GetSize(); ++i)
    {
        if (Map* map = m_kMaps.GetAt(i))
        {
            map->SetTexture(stream.GetLinkedObject<NiTexture>());
            if (i >= DECAL_BASE)
            {
                ++decals;
            }
        }
    }
    SetDecalMapCount(decals);
    if (stream.GetFileVersion() < kVersionParallax)
    {
        RelocateOldDecalMaps();
    }
    if (m_pkShaderMaps != nullptr)
    {
        for (uint32_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
        {
            if (ShaderMap* map = m_pkShaderMaps->GetAt(i))
            {
                map->SetTexture(stream.GetLinkedObject<NiTexture>());
            }
        }
    }
}

void NiTexturingProperty::RelocateOldDecalMaps()
{
    Map* slot6 = m_kMaps.GetAt(NORMAL_INDEX);
    Map* slot7 = m_kMaps.GetAt(PARALLAX_INDEX);
    if (slot6 == nullptr && slot7 == nullptr)
    {
        return;
    }
    const uint32_t moved = (slot6 != nullptr ? 1u : 0u) + (slot7 != nullptr ? 1u : 0u);
    const uint32_t decals = GetDecalMapCount();
    if (decals != 0)
    {
        // Every later map moves up by the number of old decals, so none is overwritten.
        for (uint32_t i = m_kMaps.GetSize(); i-- > DECAL_BASE;)
        {
            Map* map = m_kMaps.GetAt(i);
            m_kMaps.SetAt(i, nullptr);
            m_kMaps.SetAtGrow(i + moved, map);
        }
    }
    else
    {
        m_kMaps.SetAtGrow(DECAL_BASE, nullptr);
    }
    m_kMaps.SetAt(NORMAL_INDEX, nullptr);
    m_kMaps.SetAt(PARALLAX_INDEX, nullptr);
    uint32_t next = DECAL_BASE;
    if (slot6 != nullptr)
    {
        m_kMaps.SetAtGrow(next++, slot6);
    }
    if (slot7 != nullptr)
    {
        m_kMaps.SetAtGrow(next, slot7);
    }
    SetDecalMapCount(decals + moved);
    UpdateMultiTextureFlag(nullptr);
}

bool NiTexturingProperty::RegisterStreamables(NiStream& stream)
{
    if (!NiProperty::RegisterStreamables(stream))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        const Map* map = m_kMaps.GetAt(i);
        if (map != nullptr && map->GetTexture() != nullptr)
        {
            map->GetTexture()->RegisterStreamables(stream);
        }
    }
    for (uint32_t i = 0; i < GetShaderMapCount(); ++i)
    {
        const ShaderMap* map = m_pkShaderMaps->GetAt(i);
        if (map != nullptr && map->GetTexture() != nullptr)
        {
            map->GetTexture()->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiTexturingProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    stream.Write(m_usFlags);
    stream.Write(m_kMaps.GetSize());
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        Map* map = m_kMaps.GetAt(i);
        stream.Write(static_cast<uint8_t>(map != nullptr ? 1 : 0));
        if (map != nullptr)
        {
            map->SaveBinary(stream);
        }
    }
    stream.Write(GetShaderMapCount());
    for (uint32_t i = 0; i < GetShaderMapCount(); ++i)
    {
        ShaderMap* map = m_pkShaderMaps->GetAt(i);
        stream.Write(static_cast<uint8_t>(map != nullptr ? 1 : 0));
        if (map != nullptr)
        {
            map->SaveBinary(stream);
        }
    }
}

bool NiTexturingProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTexturingProperty*>(object);
    if (m_usFlags != other->m_usFlags || m_kMaps.GetSize() != other->m_kMaps.GetSize())
    {
        return false;
    }
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        if (!SameMap(m_kMaps.GetAt(i), other->m_kMaps.GetAt(i)))
        {
            return false;
        }
    }
    if ((m_pkShaderMaps == nullptr) != (other->m_pkShaderMaps == nullptr))
    {
        return false;
    }
    if (m_pkShaderMaps == nullptr)
    {
        return true;
    }
    if (m_pkShaderMaps->GetSize() != other->m_pkShaderMaps->GetSize())
    {
        return false;
    }
    for (uint32_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
    {
        if (!SameMap(m_pkShaderMaps->GetAt(i), other->m_pkShaderMaps->GetAt(i)))
        {
            return false;
        }
    }
    return true;
}

void NiTexturingProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    for (uint32_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        const Map* map = m_kMaps.GetAt(i);
        if (map == nullptr)
        {
            continue;
        }
        if (i < INDEX_MAX)
        {
            NiAddViewerString(strings, NiGetViewerString(kMapLabels[i], i));
        }
        else
        {
            char label[64];
            NiSprintf(label, sizeof(label), kNiTruncate, "MultiTexture Decal Map %d",
                      static_cast<int>(i - DECAL_BASE));
            NiAddViewerString(strings, NiGetViewerString(label, i));
        }
        if (map->GetMapClass() == MAP_CLASS_BUMP)
        {
            const auto* bump = static_cast<const BumpMap*>(map);
            NiAddViewerString(strings, NiGetViewerString("m_fLumaScale", bump->m_fLumaScale));
            NiAddViewerString(strings, NiGetViewerString("m_fLumaOffset", bump->m_fLumaOffset));
            NiAddViewerString(strings, NiGetViewerString("m_fBumpMat00", bump->m_fBumpMat00));
            NiAddViewerString(strings, NiGetViewerString("m_fBumpMat01", bump->m_fBumpMat01));
            NiAddViewerString(strings, NiGetViewerString("m_fBumpMat10", bump->m_fBumpMat10));
            NiAddViewerString(strings, NiGetViewerString("m_fBumpMat11", bump->m_fBumpMat11));
        }
        else if (map->GetMapClass() == MAP_CLASS_PARALLAX)
        {
            NiAddViewerString(strings, NiGetViewerString("m_fParallaxOffset",
                                                         static_cast<const ParallaxMap*>(map)->m_fOffset));
        }
        AddMapLines(strings, map);
    }
    for (uint32_t i = 0; i < GetShaderMapCount(); ++i)
    {
        const ShaderMap* map = m_pkShaderMaps->GetAt(i);
        if (map == nullptr)
        {
            continue;
        }
        NiAddViewerString(strings, NiGetViewerString("Shader Map", i));
        NiAddViewerString(strings, NiGetViewerString("m_uiID", map->m_uiID));
        AddMapLines(strings, map);
    }
}
