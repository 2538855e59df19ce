// Registration and lookup of windows by name.
#include "ui/core/WindowRegistry.h"

#include "core/text/Lookup3.h"
#include "ui/core/Window.h"

#include <algorithm>
#include <atomic>

namespace CorvUi
{
namespace
{
// Windows may be made on more than one thread in tests; the count only has to be exact.
std::atomic<uint64_t> g_windowRemovals{0};
} // namespace

uint32_t HashWindowName(std::string_view name)
{
    uint32_t primary = 0;
    uint32_t secondary = 0;
    hashlittle2(name.data(), name.size(), &primary, &secondary);
    return primary;
}

WindowRegistry::WindowRegistry(HashFunction hash) : m_hash(hash ? hash : &HashWindowName) {}

bool WindowRegistry::Register(Window& window)
{
    const std::string& name = window.GetName();
    if (name.empty())
        return false;
    std::vector<Window*>& chain = m_chains[m_hash(name)];
    if (std::find(chain.begin(), chain.end(), &window) != chain.end())
        return false;
    chain.push_back(&window);
    ++m_count;
    s_changes.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool WindowRegistry::Unregister(Window& window)
{
    const auto found = m_chains.find(m_hash(window.GetName()));
    if (found == m_chains.end())
        return false;
    std::vector<Window*>& chain = found->second;
    const auto entry = std::find(chain.begin(), chain.end(), &window);
    if (entry == chain.end())
        return false;
    chain.erase(entry);
    if (chain.empty())
        m_chains.erase(found);
    --m_count;
    g_windowRemovals.fetch_add(1, std::memory_order_relaxed);
    s_changes.fetch_add(1, std::memory_order_relaxed);
    return true;
}

uint64_t WindowRegistry::GetRemovalCount()
{
    return g_windowRemovals.load(std::memory_order_relaxed);
}

Window* WindowRegistry::FindWindow(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    const auto found = m_chains.find(m_hash(name));
    if (found == m_chains.end())
        return nullptr;
    for (Window* window : found->second)
    {
        if (window->GetName() == name)
            return window;
    }
    return nullptr;
}
} // namespace CorvUi
