// The field writers of the mini-models over the set-or-bind script-variable setters.
#include "game_ui/minimodels/MiniModelFields.h"

#include "game_ui/minimodels/MiniModelServices.h"
#include "render/components/HueManager.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

namespace qm_minimodels
{
namespace
{
struct OwnWriter
{
    std::string_view key;
    FieldKind kind;
};

// One writer per key, whichever model writes it, so that the models agree on each field's kind.
constexpr OwnWriter kOwnWriters[] = {
    {"Race", FieldKind::kSigned},
    {"Luck", FieldKind::kShort},
    {"LowerReagentCost", FieldKind::kShort},
    {"MaxDefenseChanceIncrease", FieldKind::kShort},
    {"SpellDamageIncrease", FieldKind::kShort},
    {"MobName", FieldKind::kWString},
    {"Notoriety", FieldKind::kSigned},
    {"MyPet", FieldKind::kBoolean},
    {"Gender", FieldKind::kZero},
    {"equipSlotType", FieldKind::kNumberTable},
    {"firstSpellNum", FieldKind::kUShort},
    {"TexRotation", FieldKind::kFloat},
    {"NameWStringVector", FieldKind::kWStringTable},
    {"ToolTipWStringVector", FieldKind::kWStringTable},
    {"ToolTipWString", FieldKind::kWStringTable},
    {"containerName", FieldKind::kWString},
    {"NotorietyIndex", FieldKind::kSigned},
    {"PropertiesList", FieldKind::kWStringTable},
    {"PropertiesTidsParams", FieldKind::kWStringTable},
    {"PropertiesTids", FieldKind::kNumberTable},
    {"ColorList", FieldKind::kNumberTable},
};

bool SetNumber(const LuaVariablePath& path, double value)
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr)
        return false;
    // The common case first: a field written before is set in place. A path bound to another
    // kind refuses both.
    return host->SetNumber(path, value) || host->RegisterNumber(path, 0, value);
}
} // namespace

std::optional<FieldKind> FindOwnFieldWriter(std::string_view key)
{
    for (const OwnWriter& writer : kOwnWriters)
    {
        if (writer.key == key)
            return writer.kind;
    }
    return std::nullopt;
}

bool AppendFieldName(LuaVariablePath& path, std::string_view key)
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr || key.empty() || key.size() > LuaScriptHost::kMaxPartLength)
        return false;
    return path.AppendName(InternLuaMemberName(*host, key));
}

bool WriteUnsignedField(LuaVariablePath& path, std::string_view key, uint32_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteSignedField(LuaVariablePath& path, std::string_view key, int32_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteUShortField(LuaVariablePath& path, std::string_view key, uint16_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteShortField(LuaVariablePath& path, std::string_view key, int16_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteSignedByteField(LuaVariablePath& path, std::string_view key, int8_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteByteField(LuaVariablePath& path, std::string_view key, uint8_t value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteFloatField(LuaVariablePath& path, std::string_view key, float value)
{
    return SetWindowDataField(
        path, key, [value](const LuaVariablePath& at) { return SetNumber(at, static_cast<double>(value)); });
}

bool WriteZeroField(LuaVariablePath& path, std::string_view key)
{
    return SetWindowDataField(path, key, [](const LuaVariablePath& at) { return SetNumber(at, 0.0); });
}

bool WriteStringField(LuaVariablePath& path, std::string_view key, std::string_view value)
{
    return SetWindowDataField(path, key,
                              [value](const LuaVariablePath& at)
                              { return ScriptVarSetStringObject(at, std::string(value)); });
}

bool WriteWStringField(LuaVariablePath& path, std::string_view key, std::u16string_view value)
{
    return SetWindowDataField(path, key,
                              [value](const LuaVariablePath& at)
                              { return ScriptVarSetWString(at, std::u16string(value).c_str()); });
}

bool WriteBooleanField(LuaVariablePath& path, std::string_view key, bool value)
{
    return SetWindowDataField(path, key,
                              [value](const LuaVariablePath& at) { return ScriptVarSetBoolean(at, value); });
}

bool WriteNumberTableField(LuaVariablePath& path, std::string_view key, const std::vector<double>& values)
{
    return SetWindowDataField(
        path, key, [&values](const LuaVariablePath& at) { return ScriptVarSetNumberTable(at, values); });
}

bool WriteWStringTableField(LuaVariablePath& path, std::string_view key,
                            const std::vector<std::u16string>& values)
{
    return SetWindowDataField(
        path, key, [&values](const LuaVariablePath& at) { return ScriptVarSetWStringTable(at, values); });
}

bool WriteIndexedUnsignedField(LuaVariablePath& path, std::string_view key, int32_t index, uint32_t value)
{
    return SetWindowDataField(path, key,
                              [index, value](const LuaVariablePath& at)
                              {
                                  LuaVariablePath entry = at;
                                  return entry.AppendIndex(index) &&
                                         SetNumber(entry, static_cast<double>(value));
                              });
}

bool WriteObjectIdField(LuaVariablePath& path, std::string_view key, uint64_t objectId)
{
    return WriteUnsignedField(path, key, static_cast<uint32_t>(objectId));
}

bool WriteHueField(LuaVariablePath& path, uint32_t hueId)
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    HueManager::GetHueColor(hueId, red, green, blue, alpha);
    return SetWindowDataField(path, "hue",
                              [&](const LuaVariablePath& at)
                              {
                                  LuaVariablePath hue = at;
                                  bool written = WriteUnsignedField(hue, "r", red);
                                  written &= WriteUnsignedField(hue, "g", green);
                                  written &= WriteUnsignedField(hue, "b", blue);
                                  written &= WriteUnsignedField(hue, "a", alpha);
                                  return written;
                              });
}

bool WriteIconFields(LuaVariablePath& path, uint32_t type, uint32_t boxWidth, uint32_t boxHeight)
{
    TileArtIcon icon;
    if (!GetMiniModelIcons().GetTileArtIcon(type, boxWidth, boxHeight, icon))
        return false;
    bool written = WriteStringField(path, "iconName", icon.name);
    written &= WriteFloatField(path, "iconScale", icon.scale);
    written &= WriteUnsignedField(path, "newWidth", icon.width);
    written &= WriteUnsignedField(path, "newHeight", icon.height);
    return written;
}

void RemoveScriptTable(const LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr || path.count == 0)
        return;
    if (host->FindPathNode(path) != nullptr)
    {
        host->DeletePathNode(path);
        host->PrunePathNodes(path);
    }
    host->ClearPath(path);
}
} // namespace qm_minimodels
