// "patternmap" entries of the asset map: directory, prefix, the number (optionally padded)
// and suffix, optionally resolved against the loose files by a wildcard search.
#pragma once

#include "files/assets/IFileNameMapper.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class PatternFileMapper
{
public:
    std::string directory;
    std::string prefix;
    std::string suffix;
    uint32_t padding = 0;
    bool patternMatch = false;
    uint32_t packed = kFormatRaw;

    bool BuildFileName(uint32_t number, std::string& out) const;
};

class PatternFileNameMapper final : public IFileNameMapper
{
public:
    explicit PatternFileNameMapper(const ResourceTypeRegistry* registry) : IFileNameMapper(registry) {}
    bool MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const override;
    void Clear() override { m_entries.clear(); }
    bool ParseElement(const char* name, const TiXmlElement* element) override;

private:
    std::map<uint8_t, std::vector<std::shared_ptr<PatternFileMapper>>> m_entries;
};
