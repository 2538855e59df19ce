// "bitmaskmap" entries of the asset map: a path built from bit fields of the resource number,
// each field a file-name piece or a folder.
#pragma once

#include "files/assets/IFileNameMapper.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct BitmaskSection
{
    uint32_t mask = 0;
    uint32_t padding = 0;
    std::string prefix;
    uint32_t shift = 0;
    bool patternMatch = false;
    bool isDirectory = false;
};

class BitmaskFileMapper
{
public:
    std::string directory;
    std::string suffix;
    std::vector<BitmaskSection> sections;
    uint32_t packed = kFormatRaw;

    // Always succeeds.
    bool BuildFileName(uint32_t number, std::string& out) const;
};

class BitmaskFileNameMapper final : public IFileNameMapper
{
public:
    explicit BitmaskFileNameMapper(const ResourceTypeRegistry* registry) : IFileNameMapper(registry) {}
    bool MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const override;
    void Clear() override { m_entries.clear(); }
    bool ParseElement(const char* name, const TiXmlElement* element) override;

private:
    std::map<uint8_t, std::vector<std::shared_ptr<BitmaskFileMapper>>> m_entries;
};
