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

bool NiFixedString::ContainsNoCase(const char* text) const
{
    if (m_handle != nullptr && m_handle == text)
    {
        return true;
    }
    if (text == nullptr || text[0] == '\0' || m_handle == nullptr)
    {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const size_t textLength = std::strlen(text);
    const size_t length = GetLength();
    for (size_t start = 0; start + textLength <= length; ++start)
    {
        size_t i = 0;
        while (i < textLength && lower(m_handle[start + i]) == lower(text[i]))
        {
            ++i;
        }
        if (i == textLength)
        {
            return true;
        }
    }
    return false;
}
