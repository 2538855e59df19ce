// Distinct names kept end to end in one byte buffer, each followed by its 0 byte. A record refers
// to a name by its byte offset, and the whole buffer can be written out at once; entering a name
// again answers the offset it already has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessmor
{

class NamePool
{
public:
    // With `foldCase` names are lowered before they are looked up or stored.
    explicit NamePool(bool foldCase);

    // The offset of `name` (null: the empty name) in the text, entering it when new. A `suffix`
    // strictly shorter than the name that ends it, in any letter case, is cut off first.
    uint32_t Intern(const char* name, const char* suffix);
    // Text length in bytes, terminators included.
    size_t Size() const { return m_text.size(); }
    const char* Data() const { return m_text.data(); }

private:
    // 32-bit FNV-1 over the name's bytes.
    struct NameHash
    {
        size_t operator()(std::string_view name) const;
    };

    bool m_foldCase;
    std::unordered_map<std::string, uint32_t, NameHash> m_index;
    std::string m_text;
};

} // namespace tessmor
