// How a mini-model writes one field of its WindowData table: the key is appended to the model's
// path, the writer of the value's kind binds or sets the script variable there, and the key is
// removed again, so the path is always given back as it was. Also the shared conventions (object
// ids as their low 32 bits, the hue subtable, the four icon fields) and the keys whose writer is
// fixed whatever model writes them. Every writer answers false without a script host.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm_minimodels
{
// The script value kinds a model writes.
enum class FieldKind : int32_t
{
    kUnsigned,     // number from an unsigned 32-bit value
    kSigned,       // number from a signed 32-bit value
    kUShort,       // number from an unsigned 16-bit value
    kShort,        // number from a signed 16-bit value
    kSignedByte,   // number from a signed 8-bit value
    kByte,         // number from an unsigned 8-bit value
    kFloat,        // number from a 32-bit float
    kZero,         // the number 0 whatever the caller holds
    kString,       // 8-bit string
    kWString,      // wide string
    kBoolean,      // boolean
    kNumberTable,  // table of numbers, keys 1..n
    kWStringTable, // table of wide strings, keys 1..n
};

// The kind of a key that has a writer of its own; none for a key written by the general writer
// of its value's kind.
std::optional<FieldKind> FindOwnFieldWriter(std::string_view key);

// Appends a name part to the path; false (the path unchanged) without a host or when it is full.
bool AppendFieldName(LuaVariablePath& path, std::string_view key);

// Appends the key, runs the writer on the extended path and removes the key again.
template <typename Writer>
bool SetWindowDataField(LuaVariablePath& path, std::string_view key, Writer&& write)
{
    if (!AppendFieldName(path, key))
        return false;
    const bool written = write(static_cast<const LuaVariablePath&>(path));
    path.RemoveLast();
    return written;
}

// The writers of each kind, through SetWindowDataField.
bool WriteUnsignedField(LuaVariablePath& path, std::string_view key, uint32_t value);
bool WriteSignedField(LuaVariablePath& path, std::string_view key, int32_t value);
bool WriteUShortField(LuaVariablePath& path, std::string_view key, uint16_t value);
bool WriteShortField(LuaVariablePath& path, std::string_view key, int16_t value);
bool WriteSignedByteField(LuaVariablePath& path, std::string_view key, int8_t value);
bool WriteByteField(LuaVariablePath& path, std::string_view key, uint8_t value);
bool WriteFloatField(LuaVariablePath& path, std::string_view key, float value);
bool WriteZeroField(LuaVariablePath& path, std::string_view key);
bool WriteStringField(LuaVariablePath& path, std::string_view key, std::string_view value);
bool WriteWStringField(LuaVariablePath& path, std::string_view key, std::u16string_view value);
bool WriteBooleanField(LuaVariablePath& path, std::string_view key, bool value);
bool WriteNumberTableField(LuaVariablePath& path, std::string_view key, const std::vector<double>& values);
bool WriteWStringTableField(LuaVariablePath& path, std::string_view key,
                            const std::vector<std::u16string>& values);

// A number at an integer key of a subtable: <key>[index].
bool WriteIndexedUnsignedField(LuaVariablePath& path, std::string_view key, int32_t index, uint32_t value);
// An object id as its low 32 bits, with the unsigned writer.
bool WriteObjectIdField(LuaVariablePath& path, std::string_view key, uint64_t objectId);
// The subtable `hue` with r, g, b, a (unsigned, 0-255) of the hue's representative colour; hue 0
// gives 255 for each, a hue without a table 0 for each.
bool WriteHueField(LuaVariablePath& path, uint32_t hueId);
// iconName, iconScale, newWidth and newHeight of the type's tile-art icon fitted into the box;
// false, writing nothing, when no icon was found. A success holds one icon reference for the type,
// which the caller gives back with ReleaseTileArtIcon.
bool WriteIconFields(LuaVariablePath& path, uint32_t type, uint32_t boxWidth, uint32_t boxHeight);

// Removes the variable at the path with every bound variable and Lua value under it.
void RemoveScriptTable(const LuaVariablePath& path);
} // namespace qm_minimodels
