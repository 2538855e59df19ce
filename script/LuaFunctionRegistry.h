// The sealed registration table of native functions: the only way C functions reach the scripts.
// Entries live in one page-aligned 512 KiB region that is made read-only when the table is sealed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct lua_State;
using LuaNativeFunction = int (*)(lua_State*);

class LuaFunctionRegistry
{
public:
    static constexpr size_t kRegionSize = 512 * 1024;
    static constexpr size_t kMaxNameLength = 63;

    struct Entry
    {
        char name[kMaxNameLength + 1];
        LuaNativeFunction function;
    };

    enum class Result
    {
        kAdded,
        kReplaced,       // same name, new function, before sealing
        kAlreadyPresent, // the same name and function again: nothing written
        kRefused,        // sealed, full, unusable name, or no region
    };

    LuaFunctionRegistry();
    ~LuaFunctionRegistry();
    LuaFunctionRegistry(const LuaFunctionRegistry&) = delete;
    LuaFunctionRegistry& operator=(const LuaFunctionRegistry&) = delete;

    Result Register(std::string_view name, LuaNativeFunction function);
    // Marks the table sealed and makes its memory read-only; later calls do nothing.
    void Seal();
    bool IsSealed() const;

    size_t GetCount() const;
    size_t GetCapacity() const;
    const Entry& GetEntry(size_t i) const;
    // The registered name of a function, or null.
    const char* FindName(LuaNativeFunction function) const;

private:
    struct Header
    {
        uint32_t count;
        uint32_t sealed;
    };

    Header* m_header = nullptr;
    Entry* m_entries = nullptr;
};
