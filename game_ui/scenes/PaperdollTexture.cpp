// The paperdoll texture base: the equipment due-check and signature, the layer mask, and the
// publishing of a composed image as a runtime UI texture with its SystemData entry.
#include "game_ui/scenes/PaperdollTexture.h"

#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "game_ui/scenes/UiTexturePublisher.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/StatusAccessors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace PaperdollTextures
{
namespace
{
constexpr uint32_t kRaceBodies[8] = {400, 401, 400, 401, 605, 606, 666, 667};

// The paperdoll animation a definition with paperdoll art names, as a definition id; the
// definition's own id when it names none.
uint32_t PaperdollAnimationId(const IQMObjectDefinition& definition, uint32_t ownId)
{
    uint32_t id = ownId;
    if (definition.HasProperty(kPaperdollAnimationProperty))
        id = definition.GetProperty(kPaperdollAnimationProperty);
    else if (definition.HasProperty(kRedirectProperty))
        id = definition.GetProperty(kRedirectProperty);
    return id < kBodyDefinitionBase ? id + kBodyDefinitionBase : id;
}
} // namespace

uint32_t GetRaceBody(int32_t race, bool female)
{
    const int32_t row = race >= 0 && race <= 3 ? race : 1;
    return kRaceBodies[row * 2 + (female ? 1 : 0)];
}

uint64_t ComputeEquipmentSignature(const QMObjectComponentEquipment* equipment)
{
    uint32_t low = kSignatureSeed;
    if (equipment != nullptr)
    {
        uint32_t found = 0;
        for (int32_t layer = 0; layer < QMObjectComponentEquipment::kScannedLayers; ++layer)
        {
            const uint64_t itemId = equipment->GetLayerItem(layer);
            const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
            if (item == nullptr)
                continue;
            const uint32_t type = layer == kSecondaryTypeLayer ? item->GetDisplayGraphic() : item->GetType();
            const uint32_t value = ((item->GetHue() ^ (static_cast<uint32_t>(itemId) << 8)) << 16) ^ type;
            low ^= value << (found % 32);
            ++found;
        }
    }
    return uint64_t{kSignatureSeed} << 32 | low;
}

PaperdollTexture::PaperdollTexture(uint64_t objectId) : m_objectId(objectId) {}

PaperdollTexture::~PaperdollTexture()
{
    Release();
}

void PaperdollTexture::Create()
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%d", GetNamePrefix(), GetPublicId());
    m_name = name;
    m_force = true;
    Rebuild();
}

void PaperdollTexture::Release()
{
    if (m_texture != nullptr)
    {
        qm_scenes::GetUiTexturePublisher().RemoveTexture(m_name);
        m_name.clear();
        m_texture = nullptr;
    }
    m_mask.clear();
    m_mask.shrink_to_fit();
    m_maskWidth = 0;
    m_maskHeight = 0;
}

bool PaperdollTexture::ResolveBodyDefinition(const std::shared_ptr<IQMObject>& object)
{
    // The definition found for this type last time stands while it lives.
    std::shared_ptr<const IQMObjectDefinition> definition = m_bodyDefinition.lock();
    if (definition != nullptr && m_bodyDefinitionType == m_bodyId)
    {
        m_bodyId = m_bodyDefinitionId;
        return true;
    }
    const uint32_t type = m_bodyId;
    definition = FindObjectDefinition(m_bodyId);
    if (definition == nullptr)
        return false;
    uint32_t id = m_bodyId;
    int32_t race = 0;
    if (!definition->HasProperty(kFrameSetChoiceProperty) && GetMobileRace(race, object))
    {
        id = kBodyDefinitionBase + GetRaceBody(race, (object->GetStatusFlags() & kFemaleFlag) != 0);
        definition = FindObjectDefinition(id);
        if (definition == nullptr)
            return false;
    }
    if (definition->HasProperty(kFrameSetChoiceProperty))
    {
        id = PaperdollAnimationId(*definition, id);
        definition = FindObjectDefinition(id);
        if (definition == nullptr)
            return false;
    }
    m_bodyId = id;
    m_bodyDefinitionType = type;
    m_bodyDefinitionId = id;
    m_bodyDefinition = definition;
    return true;
}

bool PaperdollTexture::Rebuild()
{
    if (m_objectId == 0)
        return false;
    std::shared_ptr<IQMObject> object = m_object.lock();
    if (object == nullptr || object->GetId() != m_objectId)
    {
        object = FindWorldObject(m_objectId);
        m_object = object;
        m_equipment.reset();
        m_bodyDefinition.reset();
        if (object == nullptr)
            return false;
    }
    m_bodyId = object->GetType();
    m_bodyHue = object->GetHue();
    if (m_equipment.expired())
    {
        auto equipment =
            std::dynamic_pointer_cast<QMObjectComponentEquipment>(object->GetComponent(kComponentEquipment));
        if (equipment == nullptr)
            return false;
        m_equipment = equipment;
    }
    if (!ResolveBodyDefinition(object))
        return false;
    UpdateSignature();
    if (!m_force && !m_changed)
        return false;
    m_force = false;
    return true;
}

void PaperdollTexture::UpdateSignature()
{
    const uint64_t signature = ComputeEquipmentSignature(m_equipment.lock().get());
    m_changed = signature != m_signature;
    m_signature = signature;
}

uint8_t PaperdollTexture::GetLayerAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_maskWidth || static_cast<uint32_t>(y) >= m_maskHeight)
        return 0;
    return m_mask[static_cast<size_t>(y) * m_maskWidth + static_cast<size_t>(x)];
}

NiPointer<NiPixelData> PaperdollTexture::PreparePixels(uint32_t width, uint32_t height, bool bgra)
{
    const bool sameSize = width == m_width && height == m_height;
    NiPointer<NiPixelData> pixels =
        sameSize && m_texture != nullptr ? m_texture->GetSourcePixelData() : nullptr;
    if (pixels == nullptr)
        pixels = new NiPixelData(width, height, bgra ? NiPixelFormat::BGRA32 : NiPixelFormat::RGBA32, 1, 1);
    if (pixels->GetPixels(0) != nullptr)
        std::memset(pixels->GetPixels(0), 0, pixels->GetSizeInBytes(0));
    if (!sameSize || m_mask.size() != size_t{width} * height)
    {
        m_mask.assign(size_t{width} * height, 0);
        m_maskWidth = width;
        m_maskHeight = height;
    }
    else
    {
        std::fill(m_mask.begin(), m_mask.end(), 0);
    }
    m_width = width;
    m_height = height;
    return pixels;
}

void PaperdollTexture::ForgetImage()
{
    m_width = 0;
    m_height = 0;
    m_mask.clear();
    m_maskWidth = 0;
    m_maskHeight = 0;
}

void PaperdollTexture::Publish(NiPixelData* pixels)
{
    pixels->MarkAsChanged();
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::SMOOTH;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(pixels, prefs);
    if (texture != nullptr)
    {
        if (m_texture != nullptr)
            qm_scenes::GetUiTexturePublisher().SetTexture(m_name, texture);
        else
            qm_scenes::GetUiTexturePublisher().AddTexture(m_name, texture);
        m_texture = texture;
    }
    PublishVariables();
}

void PaperdollTexture::PublishVariables() const
{
    LuaScriptHost* const host = GetScriptVarHost();
    LuaVariablePath path;
    if (host == nullptr || !host->MakeVariablePath(0, path, "SystemData.PaperdollTexture") ||
        !path.AppendIndex(GetPublicId()))
        return;
    SetLuaMemberUInt(path, "Width", m_width);
    SetLuaMemberUInt(path, "Height", m_height);
    SetLuaMemberInt(path, "xOffset", m_xOffset);
    SetLuaMemberInt(path, "yOffset", m_yOffset);
    SetLuaMemberInt(path, "IsLegacy", IsLegacy() ? 1 : 0);
}
} // namespace PaperdollTextures
