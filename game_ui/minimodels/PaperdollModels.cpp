// The paperdoll, spellbook and equipment-slot models.
#include "game_ui/minimodels/PaperdollModels.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentSpellbook.h"

namespace qm_minimodels
{
namespace
{
constexpr uint32_t kPaperdollIconBox = 58;
constexpr uint32_t kPaperdollSlotCount = 19;
constexpr int32_t kSpellbookSpellCount = 64;

uint64_t PaperdollGameId(uint32_t id)
{
    return static_cast<uint64_t>(id);
}

std::shared_ptr<QMObjectComponentEquipment> EquipmentOf(const std::shared_ptr<IQMObject>& object)
{
    return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                                   object->GetComponent(kComponentEquipment))
                             : nullptr;
}

// The fields of a slot that holds a known item; the icon's type when a reference was taken.
bool WritePaperdollItem(LuaVariablePath& path, const IQMObject& item, uint16_t& iconType)
{
    WriteUnsignedField(path, "objectType", item.GetType());
    const uint32_t displayType = item.GetDisplayGraphic();
    TileArtIcon icon;
    const bool found =
        GetMiniModelIcons().GetTileArtIcon(displayType, kPaperdollIconBox, kPaperdollIconBox, icon);
    if (!found)
        icon = TileArtIcon{std::string(), 0.0f, 0, 0};
    WriteStringField(path, "iconName", icon.name);
    WriteFloatField(path, "iconScale", icon.scale);
    WriteUnsignedField(path, "newWidth", icon.width);
    WriteUnsignedField(path, "newHeight", icon.height);
    WriteSignedField(path, "hueId", static_cast<int32_t>(item.GetHue()));
    WriteHueField(path, item.GetHue());
    iconType = static_cast<uint16_t>(displayType);
    return found;
}
} // namespace

// ---- Paperdoll ---------------------------------------------------------------------------------

CMM_Paperdoll::CMM_Paperdoll() = default;
CMM_Paperdoll::~CMM_Paperdoll() = default;

void CMM_Paperdoll::ReleaseIcons(uint32_t id)
{
    const auto found = m_icons.find(id);
    if (found == m_icons.end())
        return;
    const std::vector<uint16_t> types = std::move(found->second);
    m_icons.erase(found);
    for (const uint16_t type : types)
        GetMiniModelIcons().ReleaseTileArtIcon(type);
}

bool CMM_Paperdoll::WriteData(uint32_t id)
{
    ReleaseIcons(id);
    const std::shared_ptr<IQMObject> mobile = FindWorldObject(PaperdollGameId(id));
    const std::shared_ptr<QMObjectComponentEquipment> equipment = EquipmentOf(mobile);
    if (equipment == nullptr)
        return false;
    if (const auto texture = m_textures.find(id); texture != m_textures.end() && texture->second)
        texture->second->Rebuild();

    std::vector<uint16_t> referenced;
    for (uint32_t slot = 1; slot <= kPaperdollSlotCount; ++slot)
    {
        if (!m_path.AppendIndex(static_cast<int32_t>(slot)))
            continue;
        const uint64_t itemId = equipment->GetLayerItem(kPaperdollSlotLayers[slot - 1]);
        WriteObjectIdField(m_path, "slotId", itemId);
        const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
        uint16_t iconType = 0;
        if (item == nullptr)
            WriteFloatField(m_path, "iconScale", 0.0f);
        // Only an icon that was found holds a reference to give back.
        else if (WritePaperdollItem(m_path, *item, iconType))
            referenced.push_back(iconType);
        m_path.RemoveLast();
    }
    if (!referenced.empty())
        m_icons[id] = std::move(referenced);
    WriteUnsignedField(m_path, "numSlots", kPaperdollSlotCount);
    WriteObjectIdField(m_path, "backpackId",
                       equipment->GetLayerItem(QMObjectComponentEquipment::kBackpackLayer));
    return true;
}

void CMM_Paperdoll::OnRegister(uint32_t id)
{
    if (std::shared_ptr<IPaperdollTexture> texture = GetMiniModelPaperdolls().GetTexture(PaperdollGameId(id)))
    {
        m_textures[id] = texture;
        texture->Rebuild();
    }
    ReleaseIcons(id);
}

void CMM_Paperdoll::OnUnregister(uint32_t id)
{
    m_textures.erase(id);
    GetMiniModelPaperdolls().ReleaseTexture(PaperdollGameId(id));
    ReleaseIcons(id);
}

// ---- Spellbook ---------------------------------------------------------------------------------

bool CMM_Spellbook::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> book = FindWorldObject(static_cast<uint64_t>(id));
    const std::shared_ptr<QMObjectComponentSpellbook> spellbook =
        book != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentSpellbook>(book->GetComponent(kComponentSpellbook))
            : nullptr;
    if (spellbook == nullptr)
        return false;
    WriteUShortField(m_path, "objType", spellbook->GetObjType());
    WriteUShortField(m_path, "firstSpellNum", spellbook->GetFirstSpellNum());
    std::vector<double> spells(kSpellbookSpellCount, 0.0);
    for (int32_t n = 1; n <= kSpellbookSpellCount; ++n)
        spells[static_cast<size_t>(n - 1)] = spellbook->HasSpell(n) ? 1.0 : 0.0;
    WriteNumberTableField(m_path, "spells", spells);
    return true;
}

// ---- PlayerEquipmentSlot -----------------------------------------------------------------------

bool CMM_PlayerEquipmentSlot::WriteData(uint32_t layer)
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = EquipmentOf(GetWorldPlayer());
    if (equipment == nullptr)
        return false;
    // Only the scanned layers name a worn item; a window's id beyond them finds nothing.
    const int32_t index = static_cast<int32_t>(layer & 0xFFu);
    const uint64_t itemId =
        index < QMObjectComponentEquipment::kScannedLayers ? equipment->GetLayerItem(index) : 0;
    WriteObjectIdField(m_path, "objectId", itemId);
    const std::shared_ptr<IQMObject> item = itemId != 0 ? FindWorldObject(itemId) : nullptr;
    WriteUnsignedField(m_path, "objectType", item != nullptr ? item->GetType() : 0);
    return true;
}
} // namespace qm_minimodels
