// The registration table's region: mapped at construction, sealed with mprotect.
#include "script/LuaFunctionRegistry.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>

LuaFunctionRegistry::LuaFunctionRegistry()
{
    void* region = mmap(nullptr, kRegionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
    {
        std::fprintf(stderr, "Lua function registration table: no memory for the table\n");
        return;
    }
    m_header = static_cast<Header*>(region);
    m_entries = reinterpret_cast<Entry*>(static_cast<char*>(region) + sizeof(Entry));
}

LuaFunctionRegistry::~LuaFunctionRegistry()
{
    if (m_header != nullptr)
    {
        munmap(m_header, kRegionSize);
    }
}

LuaFunctionRegistry::Result LuaFunctionRegistry::Register(std::string_view name, LuaNativeFunction function)
{
    if (m_header == nullptr || function == nullptr || name.empty() || name.size() > kMaxNameLength ||
        name.find('\0') != std::string_view::npos)
    {
        return Result::kRefused;
    }
    for (uint32_t i = 0; i < m_header->count; ++i)
    {
        Entry& entry = m_entries[i];
        if (name == entry.name)
        {
            if (entry.function == function)
            {
                return Result::kAlreadyPresent;
            }
            if (m_header->sealed != 0)
            {
                return Result::kRefused;
            }
            entry.function = function;
            return Result::kReplaced;
        }
    }
    if (m_header->sealed != 0 || m_header->count >= GetCapacity())
    {
        return Result::kRefused;
    }
    Entry& entry = m_entries[m_header->count];
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[name.size()] = '\0';
    entry.function = function;
    ++m_header->count;
    return Result::kAdded;
}

void LuaFunctionRegistry::Seal()
{
    if (m_header == nullptr || m_header->sealed != 0)
    {
        return;
    }
    m_header->sealed = 1;
    if (mprotect(m_header, kRegionSize, PROT_READ) != 0)
    {
        std::fprintf(stderr, "Lua function registration table: could not make the table read-only\n");
    }
}

bool LuaFunctionRegistry::IsSealed() const
{
    return m_header != nullptr && m_header->sealed != 0;
}

size_t LuaFunctionRegistry::GetCount() const
{
    return m_header != nullptr ? m_header->count : 0;
}

size_t LuaFunctionRegistry::GetCapacity() const
{
    return m_header != nullptr ? kRegionSize / sizeof(Entry) - 1 : 0;
}

const LuaFunctionRegistry::Entry& LuaFunctionRegistry::GetEntry(size_t i) const
{
    return m_entries[i];
}

const char* LuaFunctionRegistry::FindName(LuaNativeFunction function) const
{
    for (size_t i = 0; i < GetCount(); ++i)
    {
        if (m_entries[i].function == function)
        {
            return m_entries[i].name;
        }
    }
    return nullptr;
}
