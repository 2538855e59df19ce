// The kind table, accepted extensions and source key helpers.
#include "assetdb/database/SourceKinds.h"

#include "core/text/StringCompare.h"

#include <cstring>

namespace CorvAssets
{
namespace
{
struct KindInfo
{
    const char* names[4];
    const char* code;
    const char* extensions[8];
};

constexpr KindInfo kKinds[kSourceKindCount] = {
    {{"NONE", "", "", ""}, "--", {}},
    {{"figures", "figure", "", ""},
     "fg",
     {"png", "nif", "figpart", "imageswitch", "modelswitch", "characterart"}},
    {{"fixtures", "fixture", "", ""}, "fi", {"dds", "nif"}},
    {{"lightmaps", "lightmap", "", ""}, "lm", {"lmin"}},
    {{"items", "item", "equipment", ""}, "it", {"dds", "nif"}},
    {{"skies", "sky", "", ""}, "sk", {"dome", "light", "post", "day", "dds", "nif"}},
    {{"zones", "zone", "patch", "patches"}, "zn", {"dat", "csv", "pcx", "tga", "dds", "xml", "layout"}},
};

bool InTable(int kind)
{
    return kind >= 0 && kind < kSourceKindCount;
}
} // namespace

const char* KindSingularName(int kind)
{
    if (kind <= 0 || kind >= kSourceKindCount)
        return nullptr;
    return kKinds[kind].names[1];
}

int KindFromName(const char* text)
{
    if (text == nullptr)
        return 0;
    for (int kind = 0; kind < kSourceKindCount; ++kind)
    {
        for (const char* name : kKinds[kind].names)
        {
            if (name[0] != 0 && StrIEquals(name, text))
                return kind;
        }
    }
    return 0;
}

const char* KindCode(int kind)
{
    return InTable(kind) ? kKinds[kind].code : "--";
}

bool IsExtensionAccepted(int kind, const char* extension)
{
    if (!InTable(kind) || extension == nullptr)
        return false;
    for (const char* accepted : kKinds[kind].extensions)
    {
        if (accepted != nullptr && std::strcmp(accepted, extension) == 0)
            return true;
    }
    return false;
}

uint16_t SourceKeyNumber(const uint8_t* key)
{
    return static_cast<uint16_t>(key[0] | key[1] << 8);
}

uint16_t SourceKeyZone(const uint8_t* key)
{
    return static_cast<uint16_t>(key[2] | key[3] << 8);
}

void WriteSourceKey(uint8_t* out, uint16_t number, uint16_t zone, uint8_t kind, const char* name,
                    size_t nameLength)
{
    out[0] = static_cast<uint8_t>(number);
    out[1] = static_cast<uint8_t>(number >> 8);
    out[2] = static_cast<uint8_t>(zone);
    out[3] = static_cast<uint8_t>(zone >> 8);
    out[4] = kind;
    std::memcpy(out + kSourceKeyHeadSize, name, nameLength);
    out[kSourceKeyHeadSize + nameLength] = 0;
    out[kSourceKeyHeadSize + nameLength + 1] = 0;
}

bool SourceKeyLess::operator()(const uint8_t* a, const uint8_t* b) const
{
    const uint16_t numberA = SourceKeyNumber(a), numberB = SourceKeyNumber(b);
    if (numberA != numberB)
        return numberA < numberB;
    const uint16_t zoneA = SourceKeyZone(a), zoneB = SourceKeyZone(b);
    if (zoneA != zoneB)
        return zoneA < zoneB;
    if (a[4] != b[4])
        return a[4] < b[4];
    return std::strcmp(SourceKeyName(a), SourceKeyName(b)) < 0;
}
} // namespace CorvAssets
