// Fixed-string handles over the global string table.
#include "engine/core/NiFixedString.h"

#include <cstring>

NiFixedString::NiFixedString(const char* text) : m_handle(NiGlobalStringTable::AddString(text)) {}

NiFixedString::NiFixedString(const NiFixedString& other) : m_handle(other.m_handle)
{
    NiGlobalStringTable::IncRefCount(m_handle);
}

NiFixedString::~NiFixedString()
{
    NiGlobalStringTable::DecRefCount(m_handle);
}

NiFixedString& NiFixedString::operator=(const char* text)
{
    if (text == m_handle)
    {
        return *this;
    }
    NiGlobalStringTable::GlobalStringHandle old = m_handle;
    m_handle = NiGlobalStringTable::AddString(text);
    NiGlobalStringTable::DecRefCount(old);
    return *this;
}

NiFixedString& NiFixedString::operator=(const NiFixedString& other)
{
    if (m_handle == other.m_handle)
    {
        return *this;
    }
    NiGlobalStringTable::IncRefCount(other.m_handle);
    NiGlobalStringTable::DecRefCount(m_handle);
    m_handle = other.m_handle;
    return *this;
}

bool NiFixedString::Equals(const char* text) const
{
    if (m_handle == text)
    {
        return true;
    }
    if (m_handle == nullptr || text == nullptr)
    {
        return false;
    }
    return std::strcmp(m_handle, text) == 0;
}
