// The table of localized texts of one language.
#include "files/assets/LocalizedStringTableAsset.h"

LocalizedStringTableAsset::~LocalizedStringTableAsset() = default;

uint32_t LocalizedStringTableAsset::GetMemorySize() const
{
    // The cache charges what the tree holds: a node per entry and each text's buffer.
    uint64_t size = 16;
    for (const auto& entry : m_strings)
        size += 32 + 2 * uint64_t{entry.second.capacity()};
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

void LocalizedStringTableAsset::SetString(uint32_t id, std::u16string text)
{
    m_strings[id] = std::move(text);
}

const std::u16string* LocalizedStringTableAsset::FindString(uint32_t id) const
{
    const auto found = m_strings.find(id);
    return found != m_strings.end() ? &found->second : nullptr;
}
