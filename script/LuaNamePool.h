// The host's pool of interned path names: each distinct name gets a stable 32-bit handle, so that
// variable paths stay fixed-size values of 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class LuaNamePool
{
public:
    uint32_t Intern(std::string_view name);
    // The name of a handle; "" for a handle the pool never gave.
    std::string_view GetName(uint32_t handle) const;
    // Handles given so far run from 0 to the count less one.
    size_t GetCount() const { return m_names.size(); }

private:
    std::deque<std::string> m_names;
    std::unordered_map<std::string_view, uint32_t> m_handles;
};
