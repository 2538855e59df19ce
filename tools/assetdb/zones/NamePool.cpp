// Name interning for records that store names as offsets into one buffer.
#include "tools/assetdb/zones/NamePool.h"

#include "core/text/StringCompare.h"

#include <cctype>
#include <cstring>

namespace tessmor
{

size_t NamePool::NameHash::operator()(std::string_view name) const
{
    uint32_t hash = 2166136261u;
    for (const char c : name)
    {
        hash *= 16777619u;
        hash ^= static_cast<unsigned char>(c);
    }
    return hash;
}

NamePool::NamePool(bool foldCase) : m_foldCase(foldCase)
{
    m_index.max_load_factor(1.0f);
}

uint32_t NamePool::Intern(const char* name, const char* suffix)
{
    std::string s = name != nullptr ? name : "";
    if (suffix != nullptr)
    {
        const size_t cut = std::strlen(suffix);
        if (cut < s.size() && StrIEquals(s.c_str() + (s.size() - cut), suffix))
            s.resize(s.size() - cut);
    }
    if (m_foldCase)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (const auto found = m_index.find(s); found != m_index.end())
        return found->second;
    const auto offset = static_cast<uint32_t>(m_text.size());
    m_text.append(s);
    m_text.push_back('\0');
    m_index.emplace(std::move(s), offset);
    return offset;
}

} // namespace tessmor
