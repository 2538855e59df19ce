// "simplemap" entries of the asset map: one file per asset id and format.
#pragma once

#include "files/assets/IFileNameMapper.h"

#include <map>
#include <utility>

class SimpleFileNameMapper final : public IFileNameMapper
{
public:
    explicit SimpleFileNameMapper(const ResourceTypeRegistry* registry) : IFileNameMapper(registry) {}
    bool MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const override;
    void Clear() override { m_entries.clear(); }
    bool ParseElement(const char* name, const TiXmlElement* element) override;
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    std::map<std::pair<uint32_t, uint64_t>, FileMapping> m_entries;
};
