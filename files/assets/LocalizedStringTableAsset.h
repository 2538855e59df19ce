// One language's table of texts shown by number: string id to UTF-16 text, built from a
// localized string table record by LocalizedStringFactory.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <map>
#include <string>

class LocalizedStringTableAsset : public IAsset
{
public:
    uint32_t GetMemorySize() const override;
    ~LocalizedStringTableAsset() override;

    // Stores the text under the id, replacing any text stored there before.
    void SetString(uint32_t id, std::u16string text);
    // The text stored under the id; null when there is none.
    const std::u16string* FindString(uint32_t id) const;
    size_t GetCount() const { return m_strings.size(); }
    const std::map<uint32_t, std::u16string>& GetStrings() const { return m_strings; }

private:
    std::map<uint32_t, std::u16string> m_strings;
};
