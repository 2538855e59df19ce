// The UI host's index of its windows by name. Keys are the Lookup3 hash of the name; names that
// share a hash are chained and told apart by comparing the names.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace CorvUi
{
class Window;

// hashlittle2 of the name's bytes with both initial values 0; the primary result.
uint32_t HashWindowName(std::string_view name);

class WindowRegistry
{
public:
    using HashFunction = uint32_t (*)(std::string_view name);

    // Tests pass a hash of their own to force two names onto one key.
    explicit WindowRegistry(HashFunction hash = &HashWindowName);
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // Under the window's name; false for an empty name or a window already registered. A second
    // window of a name already taken is kept behind the first and found once the first is gone.
    bool Register(Window& window);
    // False when the window was not registered.
    bool Unregister(Window& window);
    Window* FindWindow(std::string_view name) const;
    size_t GetCount() const { return m_count; }
    // How many windows every registry of the process has let go: a window pointer taken while
    // this stood at some value is still alive, and still what its name finds first (when nothing
    // of its name was registered before it), while the value is unchanged.
    static uint64_t GetRemovalCount();
    // How many windows every registry of the process has taken in or let go: what FindWindow
    // answers for any name stays the same while the value is unchanged.
    static uint64_t GetChangeCount() { return s_changes.load(std::memory_order_relaxed); }

private:
    HashFunction m_hash;
    std::unordered_map<uint32_t, std::vector<Window*>> m_chains;
    size_t m_count = 0;
    static inline std::atomic<uint64_t> s_changes{0};
};
} // namespace CorvUi
