// Interning of path names; the deque keeps every name at a fixed address for the lookup map.
#include "script/LuaNamePool.h"

uint32_t LuaNamePool::Intern(std::string_view name)
{
    const auto found = m_handles.find(name);
    if (found != m_handles.end())
    {
        return found->second;
    }
    const auto handle = static_cast<uint32_t>(m_names.size());
    m_names.emplace_back(name);
    m_handles.emplace(m_names.back(), handle);
    return handle;
}

std::string_view LuaNamePool::GetName(uint32_t handle) const
{
    return handle < m_names.size() ? std::string_view(m_names[handle]) : std::string_view();
}
