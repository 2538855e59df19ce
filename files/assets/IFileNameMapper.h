// One kind of entry of the asset map: parses its own elements and turns a key into a file
// name when one of its entries applies. Mappings apply only when their format equals that of
// the key type's active handler.
#pragma once

#include "files/assets/FileMapping.h"

#include <cstdint>
#include <string>
#include <utility>

class TiXmlElement;
class ResourceTypeRegistry;

class IFileNameMapper
{
public:
    virtual ~IFileNameMapper() = default;
    virtual bool MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const = 0;
    virtual void Clear() = 0;
    // True when `name` is this mapper's element (it is then parsed).
    virtual bool ParseElement(const char* name, const TiXmlElement* element) = 0;

protected:
    explicit IFileNameMapper(const ResourceTypeRegistry* registry) : m_registry(registry) {}
    // Format of the active handler of the type (raw without a registry).
    uint32_t ActiveFormat(uint8_t typeId) const;

    // The first entry of the key's type whose format is the active one and that can name the
    // number's file fills `out`. Entries offer `packed` and BuildFileName(number, name).
    template <typename EntryMap>
    bool MapThroughEntries(const EntryMap& entries, uint32_t number, uint32_t typeWord,
                           FileMapping& out) const
    {
        const auto typeId = static_cast<uint8_t>(typeWord >> 24);
        const auto it = entries.find(typeId);
        if (it == entries.end())
            return false;
        const uint32_t format = ActiveFormat(typeId);
        for (const auto& entry : it->second)
        {
            std::string fileName;
            if (entry->packed != format || !entry->BuildFileName(number, fileName))
                continue;
            out.assetId = (uint64_t{typeWord} << 32) + number;
            out.resourceTypeId = typeId;
            out.fileName = std::move(fileName);
            out.packed = entry->packed;
            return true;
        }
        return false;
    }

private:
    const ResourceTypeRegistry* m_registry;
};

// Shared attribute readers of the mappers: a numeric attribute that is absent or not one whole
// number keeps the default.
uint32_t ReadUInt32Attribute(const TiXmlElement* element, const char* name, uint32_t fallback);
uint32_t ReadFormatAttribute(const TiXmlElement* element);
// The loose files matching a wildcard pattern ('*' and '?', letters in any case) in the
// pattern's folder: the first name in sorted order, or false.
bool FindFirstLooseMatch(const std::string& pattern, std::string& foundName);
// The number in decimal, filled on the left with '0' to `padding` digits.
std::string FormatPadded(uint32_t value, uint32_t padding);
