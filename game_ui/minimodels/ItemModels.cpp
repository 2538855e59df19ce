// The item-properties and object-info models.
#include "game_ui/minimodels/ItemModels.h"

#include "files/strings/LanguageSettings.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentItemStatus.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <string>
#include <vector>

namespace qm_minimodels
{
namespace
{
constexpr uint32_t kObjectInfoIconBox = 45;
// Bit 30 of a UI id marks an item serial; mobiles have it clear.
constexpr uint32_t kItemSerialBit = 0x40000000;
constexpr int32_t kSellContainerLayer = 26;

constexpr uint32_t kStrengthRequirementId = 1061170;

struct LineColorRule
{
    uint32_t id;
    // 0 CustomColorBody, 1 CustomColorBody2.
    int table;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// In the order they are tried.
constexpr LineColorRule kLineColorRules[] = {
    {1080418, 0, 64, 164, 254},  {1159561, 0, 182, 109, 255},
    {1062613, 0, 255, 204, 51},  {kStrengthRequirementId, 0, 255, 0, 0},
    {1038021, 1, 170, 170, 255}, {1061682, 1, 170, 170, 255},
    {1062203, 1, 170, 170, 255},
};

const char* const kColorTableNames[] = {"WindowData.ItemProperties.CustomColorBody",
                                        "WindowData.ItemProperties.CustomColorBody2"};

uint64_t ItemModelGameId(uint32_t id)
{
    return static_cast<uint64_t>(id);
}

bool MakeAbsolutePath(const char* dottedName, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dottedName);
}

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the line's ColorList entry: the default colour without a "<basefont" tag, the tag's
// colour when it names one, nothing when the tag has none.
void AppendLineColor(std::vector<double>& colors, int32_t index, const std::u16string& text,
                     const uint8_t rgb[3])
{
    std::u16string lower = text;
    for (char16_t& c : lower)
        c = LowerAscii(c);
    const size_t tag = lower.find(u"<basefont");
    if (tag == std::u16string::npos)
    {
        colors.insert(colors.end(), {static_cast<double>(index), static_cast<double>(rgb[0]),
                                     static_cast<double>(rgb[1]), static_cast<double>(rgb[2])});
        return;
    }
    size_t at = tag + 9;
    while (at < lower.size() && (lower[at] == u' ' || lower[at] == u'\t' || lower[at] == u'\n'))
        ++at;
    if (at >= lower.size() || lower[at] == u'>')
        return;
    const size_t color = lower.find(u"color=#", at);
    if (color == std::u16string::npos)
        return;
    uint32_t value = 0;
    for (size_t i = color + 7; i < text.size() && i < color + 13; ++i)
    {
        const int digit = HexDigitValue(static_cast<unsigned char>(text[i] & 0xFF));
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    colors.insert(colors.end(),
                  {static_cast<double>(index), static_cast<double>((value >> 16) & 0xFF),
                   static_cast<double>((value >> 8) & 0xFF), static_cast<double>(value & 0xFF)});
}

// The number after the text's last blank (the whole text without one); 0 without digits.
uint32_t ReadRequirement(const std::u16string& text)
{
    const size_t blank = text.rfind(u' ');
    size_t at = blank == std::u16string::npos ? 0 : blank + 1;
    while (at < text.size() &&
           (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r'))
        ++at;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
    {
        value = value * 10 + static_cast<uint64_t>(text[at] - u'0');
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

bool PlayerStrengthBelow(uint32_t requirement)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    const auto status =
        player != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentPlayerStatus>(player->GetComponent(kComponentStatus))
            : nullptr;
    return status != nullptr && status->GetStatusKind() == kStatusPlayer &&
           status->GetCharacterSheet().Strength < requirement;
}

void WriteColorTable(const char* dottedName, int32_t index, const uint8_t rgb[3])
{
    LuaVariablePath path;
    if (!MakeAbsolutePath(dottedName, path))
        return;
    WriteBooleanField(path, "Enable", true);
    WriteSignedField(path, "LabelIndex", index);
    if (!AppendFieldName(path, "Color"))
        return;
    WriteSignedField(path, "r", rgb[0]);
    WriteSignedField(path, "g", rgb[1]);
    WriteSignedField(path, "b", rgb[2]);
}

void DisableColorTables()
{
    for (const char* name :
         {"WindowData.ItemProperties.CustomColorTitle", kColorTableNames[0], kColorTableNames[1]})
    {
        LuaVariablePath path;
        if (MakeAbsolutePath(name, path))
            WriteBooleanField(path, "Enable", false);
    }
}

void DispatchItemPropertiesUpdate()
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    double hover = 0.0;
    if (host == nullptr || !host->MakeVariablePath(0, path, "WindowData.ItemProperties.CurrentHover") ||
        !host->ReadNumber(path, hover) || hover == 0.0)
        return;
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->BroadcastEvent(kUpdateItemPropertiesEvent);
}

void WriteFailedIcon(LuaVariablePath& path)
{
    WriteStringField(path, "iconName", "");
    WriteSignedField(path, "iconScale", 0);
    WriteSignedField(path, "newWidth", 0);
    WriteSignedField(path, "newHeight", 0);
}

void WriteIcon(LuaVariablePath& path, const TileArtIcon& icon)
{
    WriteStringField(path, "iconName", icon.name);
    WriteFloatField(path, "iconScale", icon.scale);
    WriteUnsignedField(path, "newWidth", icon.width);
    WriteUnsignedField(path, "newHeight", icon.height);
}
} // namespace

// ---- ItemProperties ----------------------------------------------------------------------------

bool CMM_ItemProperties::WriteData(uint32_t id)
{
    IMiniModelItemProperties& cache = GetMiniModelItemProperties();
    const uint32_t serial = id != 0 ? id : cache.GetHoverSerial();
    const std::vector<ItemPropertyLine>* found = cache.FindLines(serial);
    if (found != nullptr)
    {
        // Writing runs no game code, but the copy keeps the lines safe from any cache change.
        const std::vector<ItemPropertyLine> lines = *found;
        DisableColorTables();
        const std::shared_ptr<IQMObject> object = FindWorldObject(ItemModelGameId(serial));
        std::vector<std::u16string> texts;
        std::vector<double> ids;
        std::vector<std::u16string> params;
        std::vector<double> colors;
        int32_t index = 0;
        for (const ItemPropertyLine& line : lines)
        {
            ++index;
            uint8_t rgb[3] = {255, 255, 255};
            if (index == 1 && object != nullptr)
            {
                if (const QMMobileStatusBlock* status = GetMobileStatus(object))
                {
                    LuaVariablePath title;
                    if (MakeAbsolutePath("WindowData.ItemProperties.CustomColorTitle", title))
                    {
                        WriteBooleanField(title, "Enable", true);
                        WriteSignedField(title, "LabelIndex", 1);
                        WriteBooleanField(title, "NotorietyEnable", true);
                        WriteSignedField(title, "NotorietyIndex", static_cast<int32_t>(status->Notoriety));
                    }
                }
            }
            for (const LineColorRule& rule : kLineColorRules)
            {
                if (rule.id != line.id)
                    continue;
                if (rule.id == kStrengthRequirementId && !PlayerStrengthBelow(ReadRequirement(line.text)))
                    continue;
                rgb[0] = rule.red;
                rgb[1] = rule.green;
                rgb[2] = rule.blue;
                WriteColorTable(kColorTableNames[rule.table], index, rgb);
            }
            AppendLineColor(colors, index, line.text, rgb);
            texts.push_back(line.text);
            ids.push_back(static_cast<double>(line.id));
            if (!line.args.empty())
            {
                const std::string number = "@" + std::to_string(line.id);
                params.emplace_back(number.begin(), number.end());
                std::u16string tokens = line.args;
                SwapWideStringBytes(tokens);
                for (std::u16string& token : SplitOnTabs(tokens))
                    params.push_back(std::move(token));
            }
        }
        WriteWStringTableField(m_path, "PropertiesTidsParams", params);
        WriteWStringTableField(m_path, "PropertiesList", texts);
        WriteNumberTableField(m_path, "PropertiesTids", ids);
        WriteNumberTableField(m_path, "ColorList", colors);
    }
    DispatchItemPropertiesUpdate();
    return true;
}

// ---- ObjectInfo --------------------------------------------------------------------------------

CMM_ObjectInfo::~CMM_ObjectInfo()
{
    for (const auto& [id, type] : m_itemIcons)
        GetMiniModelIcons().ReleaseTileArtIcon(type);
    for (const auto& [id, type] : m_mobileIcons)
        GetMiniModelIcons().ReleaseTileArtIcon(type);
}

bool CMM_ObjectInfo::GetHeldItemIcon(uint32_t id, uint16_t& type) const
{
    const auto found = m_itemIcons.find(id);
    if (found == m_itemIcons.end())
        return false;
    type = found->second;
    return true;
}

bool CMM_ObjectInfo::GetHeldMobileIcon(uint32_t id, uint16_t& type) const
{
    const auto found = m_mobileIcons.find(id);
    if (found == m_mobileIcons.end())
        return false;
    type = found->second;
    return true;
}

bool CMM_ObjectInfo::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(ItemModelGameId(id));
    if (object == nullptr)
        return true;
    LuaVariablePath& path = m_path;
    std::u16string name;
    if (!GetMiniModelItemProperties().FindName(ItemModelGameId(id), name))
        name.clear();
    WriteWStringField(path, "name", name);
    WriteUShortField(path, "quantity", object->GetStackAmount());
    WriteUnsignedField(path, "objectType", object->GetType());
    WriteSignedField(path, "hueId", static_cast<int32_t>(object->GetHue()));
    WriteHueField(path, object->GetHue());
    WriteObjectIdField(path, "containerId", object->GetContainerId());
    const uint32_t displayType = object->GetDisplayGraphic();
    WriteUnsignedField(path, "iconId", displayType);

    IMiniModelIcons& icons = GetMiniModelIcons();
    TileArtIcon icon;
    if ((id & kItemSerialBit) != 0)
    {
        const auto held = m_itemIcons.find(id);
        if (held == m_itemIcons.end() || held->second != static_cast<uint16_t>(displayType))
        {
            if (held != m_itemIcons.end())
            {
                icons.ReleaseTileArtIcon(held->second);
                m_itemIcons.erase(held);
            }
            if (icons.GetLegacyTileArtIcon(displayType, kObjectInfoIconBox, kObjectInfoIconBox, icon))
            {
                m_itemIcons[id] = static_cast<uint16_t>(displayType);
                WriteIcon(path, icon);
            }
            else
            {
                WriteFailedIcon(path);
            }
        }
    }
    else if (m_mobileIcons.count(id) == 0)
    {
        if (icons.GetTextureIcon(displayType, kObjectInfoIconBox, kObjectInfoIconBox, icon))
        {
            m_mobileIcons[id] = static_cast<uint16_t>(displayType);
            WriteIcon(path, icon);
        }
        else
        {
            WriteFailedIcon(path);
        }
    }

    if (const auto status =
            std::dynamic_pointer_cast<QMObjectComponentItemStatus>(object->GetComponent(kComponentStatus)))
    {
        WriteWStringField(path, "shopName", status->GetText());
        WriteSignedField(path, "shopValue", static_cast<int32_t>(status->GetValue()));
    }
    WriteUShortField(path, "shopQuantity", object->GetAmount());
    if (const auto equipment =
            std::dynamic_pointer_cast<QMObjectComponentEquipment>(object->GetComponent(kComponentEquipment)))
    {
        const uint64_t sellContainer = equipment->GetLayerItem(kSellContainerLayer);
        if (sellContainer != 0)
            WriteObjectIdField(path, "sellContainerId", sellContainer);
    }
    return true;
}

void CMM_ObjectInfo::OnUnregister(uint32_t id)
{
    for (std::map<uint32_t, uint16_t>* held : {&m_itemIcons, &m_mobileIcons})
    {
        const auto found = held->find(id);
        if (found == held->end())
            continue;
        GetMiniModelIcons().ReleaseTileArtIcon(found->second);
        held->erase(found);
    }
}
} // namespace qm_minimodels
