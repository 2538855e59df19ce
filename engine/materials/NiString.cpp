// Counted strings: buffers of size classes with a header of three 32-bit words (block size,
// reference count, length) in front of the characters, copied before every change when shared.
#include "engine/materials/NiString.h"

#include "engine/core/NiMemObject.h"
#include "engine/core/NiMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

namespace
{
constexpr uint32_t kStringHeaderSize = 12;
} // namespace

struct NiString::Header
{
    uint32_t m_uiBlockSize;
    std::atomic<int32_t> m_iRefCount;
    uint32_t m_uiLength;
};
static_assert(sizeof(std::atomic<int32_t>) == 4, "three 32-bit words in front of the text");

namespace
{
// The smallest block, and the largest text a buffer is made for.
constexpr uint32_t kStringSmallestBlock = 32;
constexpr uint32_t kStringMaxLength = 0x7FFFFF00u;

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

int CompareNoCaseAscii(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const auto ca = static_cast<unsigned char>(ToLowerAscii(*a));
        const auto cb = static_cast<unsigned char>(ToLowerAscii(*b));
        if (ca != cb || ca == 0)
        {
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
}

bool EqualNoCaseAscii(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Buffers --------------------------------------------------------------------------------------

uint32_t NiString::GetBlockSizeFor(uint32_t length)
{
    const uint64_t m = length == 0 ? 14 : uint64_t{length} + 13;
    if (m < 32)
    {
        return 32;
    }
    if (m < 64)
    {
        return 64;
    }
    if (m < 128)
    {
        return 128;
    }
    if (m < 255)
    {
        return 255;
    }
    if (m < 512)
    {
        return 512;
    }
    if (m < 1024)
    {
        return 1024;
    }
    return static_cast<uint32_t>(m + 1);
}

NiString::Header* NiString::GetHeader(char* buffer)
{
    return reinterpret_cast<Header*>(buffer - kStringHeaderSize);
}

const NiString::Header* NiString::GetHeader(const char* buffer)
{
    return reinterpret_cast<const Header*>(buffer - kStringHeaderSize);
}

// A buffer of exactly that block size, count 1, holding the empty text.
char* NiString::AllocateBlock(uint32_t blockSize)
{
    void* block = NiMalloc(blockSize);
    if (block == nullptr)
    {
        throw NiBadAlloc();
    }
    auto* header = new (block) Header{blockSize, {1}, 0};
    char* text = reinterpret_cast<char*>(header) + kStringHeaderSize;
    text[0] = '\0';
    return text;
}

char* NiString::Allocate(uint32_t length)
{
    if (length > kStringMaxLength)
    {
        throw NiBadAlloc();
    }
    return AllocateBlock(GetBlockSizeFor(length));
}

void NiString::AddRef(char* buffer)
{
    if (buffer != nullptr)
    {
        GetHeader(buffer)->m_iRefCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void NiString::Release(char* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    Header* header = GetHeader(buffer);
    if (header->m_iRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        header->~Header();
        NiFree(header);
    }
}

char* NiString::AllocateAndCopy(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (length > kStringMaxLength)
    {
        throw NiBadAlloc();
    }
    char* buffer = Allocate(static_cast<uint32_t>(length));
    std::memcpy(buffer, text, length + 1);
    GetHeader(buffer)->m_uiLength = static_cast<uint32_t>(length);
    return buffer;
}

void NiString::MakeOwn()
{
    if (m_kString == nullptr || GetHeader(m_kString)->m_iRefCount.load(std::memory_order_acquire) <= 1)
    {
        return;
    }
    const Header* old = GetHeader(m_kString);
    char* copy = AllocateBlock(old->m_uiBlockSize);
    std::memcpy(copy, m_kString, old->m_uiLength + 1);
    GetHeader(copy)->m_uiLength = old->m_uiLength;
    Release(m_kString);
    m_kString = copy;
}

void NiString::Reserve(uint32_t extra)
{
    const uint64_t length = Length();
    if (length + extra > kStringMaxLength)
    {
        throw NiBadAlloc();
    }
    if (m_kString != nullptr && length + extra + 1 <= GetRoom())
    {
        MakeOwn();
        return;
    }
    char* grown = Allocate(static_cast<uint32_t>(length + extra));
    if (m_kString != nullptr)
    {
        std::memcpy(grown, m_kString, length + 1);
        GetHeader(grown)->m_uiLength = static_cast<uint32_t>(length);
    }
    Release(m_kString);
    m_kString = grown;
}

void NiString::SetLength(uint32_t length)
{
    m_kString[length] = '\0';
    GetHeader(m_kString)->m_uiLength = length;
}

namespace
{
// Whether a pointer lies in a string's characters, its terminating zero included.
bool PointsInto(const char* pointer, const char* text, uint32_t length)
{
    if (pointer == nullptr || text == nullptr)
    {
        return false;
    }
    const std::less_equal<const char*> lessEqual;
    return lessEqual(text, pointer) && lessEqual(pointer, text + length);
}
} // namespace

// Construction and assignment ------------------------------------------------------------------

NiString::NiString(const char* text) : m_kString(AllocateAndCopy(text)) {}

NiString::NiString(char c) : m_kString(Allocate(1))
{
    m_kString[0] = c;
    SetLength(c == '\0' ? 0 : 1);
}

NiString::NiString(int32_t room) : m_kString(Allocate(room < 0 ? 0 : static_cast<uint32_t>(room))) {}

NiString::NiString(const NiString& other) : m_kString(other.m_kString)
{
    AddRef(m_kString);
}

NiString::NiString(NiString&& other) noexcept : m_kString(other.m_kString)
{
    other.m_kString = nullptr;
}

NiString::~NiString()
{
    Release(m_kString);
}

NiString NiString::DetachedCopy(const NiString& other)
{
    NiString copy;
    copy.m_kString = AllocateAndCopy(other.m_kString);
    return copy;
}

NiString& NiString::operator=(const NiString& other)
{
    if (m_kString != other.m_kString)
    {
        AddRef(other.m_kString);
        Release(m_kString);
        m_kString = other.m_kString;
    }
    return *this;
}

NiString& NiString::operator=(NiString&& other) noexcept
{
    if (this != &other)
    {
        Release(m_kString);
        m_kString = other.m_kString;
        other.m_kString = nullptr;
    }
    return *this;
}

NiString& NiString::operator=(const char* text)
{
    if (text == m_kString)
    {
        return *this;
    }
    if (text == nullptr)
    {
        Release(m_kString);
        m_kString = nullptr;
        return *this;
    }
    const size_t length = std::strlen(text);
    if (m_kString != nullptr && GetHeader(m_kString)->m_iRefCount.load(std::memory_order_acquire) == 1 &&
        GetHeader(m_kString)->m_uiBlockSize >= length + 13)
    {
        // The text may lie inside this very buffer.
        std::memmove(m_kString, text, length + 1);
        GetHeader(m_kString)->m_uiLength = static_cast<uint32_t>(length);
        return *this;
    }
    char* copy = AllocateAndCopy(text);
    Release(m_kString);
    m_kString = copy;
    return *this;
}

NiString& NiString::operator=(char c)
{
    const char text[2] = {c, '\0'};
    return *this = text;
}

char* NiString::MakeExternalCopy() const
{
    const uint32_t length = Length();
    auto* copy = static_cast<char*>(NiMalloc(length + 1));
    if (copy == nullptr)
    {
        throw NiBadAlloc();
    }
    if (length != 0)
    {
        std::memcpy(copy, m_kString, length);
    }
    copy[length] = '\0';
    return copy;
}

// Queries --------------------------------------------------------------------------------------

uint32_t NiString::Length() const
{
    return m_kString != nullptr ? GetHeader(m_kString)->m_uiLength : 0;
}

char NiString::GetAt(uint32_t index) const
{
    return index < Length() ? m_kString[index] : '\0';
}

uint32_t NiString::GetRoom() const
{
    return m_kString != nullptr ? GetHeader(m_kString)->m_uiBlockSize - kStringHeaderSize : 0;
}

uint32_t NiString::GetBlockSize() const
{
    return m_kString != nullptr ? GetHeader(m_kString)->m_uiBlockSize : 0;
}

int32_t NiString::GetRefCount() const
{
    return m_kString != nullptr ? GetHeader(m_kString)->m_iRefCount.load(std::memory_order_relaxed) : 0;
}

// Comparisons ----------------------------------------------------------------------------------

int NiString::Compare(const char* text) const
{
    return std::strcmp(OrEmpty(m_kString), OrEmpty(text));
}

int NiString::CompareNoCase(const char* text) const
{
    return CompareNoCaseAscii(OrEmpty(m_kString), OrEmpty(text));
}

bool NiString::Equals(const char* text) const
{
    return std::strlen(OrEmpty(text)) == Length() && Compare(text) == 0;
}

bool NiString::EqualsNoCase(const char* text) const
{
    return std::strlen(OrEmpty(text)) == Length() && CompareNoCase(text) == 0;
}

// Searches -------------------------------------------------------------------------------------

int32_t NiString::Find(char c, uint32_t start) const
{
    const uint32_t length = Length();
    if (start >= length)
    {
        return kNotFound;
    }
    const void* found = std::memchr(m_kString + start, c, length - start);
    return found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - m_kString) : kNotFound;
}

int32_t NiString::Find(const char* text, uint32_t start) const
{
    const uint32_t length = Length();
    if (text == nullptr || text[0] == '\0' || start >= length)
    {
        return kNotFound;
    }
    const char* found = std::strstr(m_kString + start, text);
    return found != nullptr ? static_cast<int32_t>(found - m_kString) : kNotFound;
}

int32_t NiString::FindReverse(char c) const
{
    return Length() == 0 ? kNotFound : FindReverse(c, Length() - 1);
}

int32_t NiString::FindReverse(char c, uint32_t start) const
{
    const uint32_t length = Length();
    if (c == '\0' || length == 0)
    {
        return kNotFound;
    }
    for (int64_t i = std::min(start, length - 1); i >= 0; --i)
    {
        if (m_kString[i] == c)
        {
            return static_cast<int32_t>(i);
        }
    }
    return kNotFound;
}

bool NiString::Contains(const char* text) const
{
    return Find(text, 0) != kNotFound;
}

bool NiString::ContainsNoCase(const char* text) const
{
    if (text == nullptr || text[0] == '\0' || m_kString == nullptr)
    {
        return false;
    }
    const size_t textLength = std::strlen(text);
    const size_t length = Length();
    for (size_t start = 0; start + textLength <= length; ++start)
    {
        if (EqualNoCaseAscii(m_kString + start, text, textLength))
        {
            return true;
        }
    }
    return false;
}

int32_t NiString::FindMinusOrZero() const
{
    const uint32_t length = Length();
    for (uint32_t i = 0; i < length; ++i)
    {
        if (m_kString[i] == '-' || m_kString[i] == '0')
        {
            return static_cast<int32_t>(i);
        }
    }
    return kNotFound;
}

// Substrings -----------------------------------------------------------------------------------

NiString NiString::GetSubstring(uint32_t begin, uint32_t end) const
{
    if (begin >= end || end > Length())
    {
        return NiString();
    }
    NiString result;
    result.m_kString = Allocate(end - begin);
    std::memcpy(result.m_kString, m_kString + begin, end - begin);
    result.SetLength(end - begin);
    return result;
}

NiString NiString::GetSubstringUpTo(uint32_t start, const char* delimiters) const
{
    const uint32_t length = Length();
    if (start >= length || delimiters == nullptr || delimiters[0] == '\0')
    {
        return NiString();
    }
    const size_t span = std::strcspn(m_kString + start, delimiters);
    if (start + span >= length)
    {
        return NiString();
    }
    return GetSubstring(start, start + static_cast<uint32_t>(span));
}

NiString NiString::Mid(uint32_t start, int32_t count) const
{
    const uint32_t length = Length();
    if (start >= length || count == 0 || count < -1)
    {
        return NiString();
    }
    if (count == -1 || uint64_t{start} + static_cast<uint32_t>(count) > length)
    {
        return GetSubstring(start, length);
    }
    return GetSubstring(start, start + static_cast<uint32_t>(count));
}

NiString NiString::Left(uint32_t count) const
{
    return GetSubstring(0, std::min(count, Length()));
}

NiString NiString::Right(uint32_t count) const
{
    const uint32_t length = Length();
    return GetSubstring(length - std::min(count, length), length);
}

// Changes --------------------------------------------------------------------------------------

void NiString::SetAt(uint32_t index, char c)
{
    if (index >= Length())
    {
        return;
    }
    MakeOwn();
    m_kString[index] = c;
    if (c == '\0')
    {
        GetHeader(m_kString)->m_uiLength = index;
    }
}

void NiString::ToUpper()
{
    if (IsEmpty())
    {
        return;
    }
    MakeOwn();
    for (uint32_t i = 0; i < Length(); ++i)
    {
        m_kString[i] = ToUpperAscii(m_kString[i]);
    }
}

void NiString::ToLower()
{
    if (IsEmpty())
    {
        return;
    }
    MakeOwn();
    for (uint32_t i = 0; i < Length(); ++i)
    {
        m_kString[i] = ToLowerAscii(m_kString[i]);
    }
}

void NiString::Reverse()
{
    if (IsEmpty())
    {
        return;
    }
    MakeOwn();
    std::reverse(m_kString, m_kString + Length());
}

void NiString::TrimLeft(char c)
{
    const uint32_t length = Length();
    uint32_t run = 0;
    while (c != '\0' && run < length && m_kString[run] == c)
    {
        ++run;
    }
    if (run == 0)
    {
        return;
    }
    MakeOwn();
    std::memmove(m_kString, m_kString + run, length - run);
    SetLength(length - run);
}

void NiString::TrimRight(char c)
{
    uint32_t length = Length();
    const uint32_t before = length;
    while (c != '\0' && length > 0 && m_kString[length - 1] == c)
    {
        --length;
    }
    if (length == before)
    {
        return;
    }
    MakeOwn();
    SetLength(length);
}

void NiString::Insert(const char* text, uint32_t position)
{
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const uint32_t length = Length();
    if (position >= length)
    {
        Concatenate(text);
        return;
    }
    const size_t count = std::strlen(text);
    if (count > kStringMaxLength)
    {
        throw NiBadAlloc();
    }
    // A text from this very buffer stays alive, and unmoved, while the copy is made.
    char* keep = PointsInto(text, m_kString, length) ? m_kString : nullptr;
    AddRef(keep);
    Reserve(static_cast<uint32_t>(count));
    std::memmove(m_kString + position + count, m_kString + position, length - position);
    std::memcpy(m_kString + position, text, count);
    SetLength(length + static_cast<uint32_t>(count));
    Release(keep);
}

void NiString::RemoveRange(uint32_t position, uint32_t count)
{
    const uint32_t length = Length();
    if (position >= length || count == 0)
    {
        return;
    }
    count = std::min(count, length - position);
    MakeOwn();
    std::memmove(m_kString + position, m_kString + position + count, length - position - count);
    SetLength(length - count);
}

void NiString::Concatenate(const char* text)
{
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const size_t count = std::strlen(text);
    if (count > kStringMaxLength)
    {
        throw NiBadAlloc();
    }
    const uint32_t length = Length();
    char* keep = PointsInto(text, m_kString, length) ? m_kString : nullptr;
    AddRef(keep);
    Reserve(static_cast<uint32_t>(count));
    std::memcpy(m_kString + length, text, count);
    SetLength(length + static_cast<uint32_t>(count));
    Release(keep);
}

void NiString::Concatenate(char c)
{
    const char text[2] = {c, '\0'};
    Concatenate(text);
}

NiString& NiString::operator+=(const NiString& other)
{
    Concatenate(other.m_kString);
    return *this;
}

NiString& NiString::operator+=(const char* text)
{
    Concatenate(text);
    return *this;
}

NiString& NiString::operator+=(char c)
{
    Concatenate(c);
    return *this;
}

void NiString::Format(const char* format, ...)
{
    if (format == nullptr)
    {
        *this = "";
        return;
    }
    // The previous buffer stays alive until the end: the arguments may point into it.
    struct KeepAlive
    {
        char* m_buffer;
        ~KeepAlive() { NiString::Release(m_buffer); }
    } previous{m_kString};
    uint64_t blockSize =
        previous.m_buffer != nullptr ? 2 * uint64_t{GetRoom()} + kStringHeaderSize : kStringSmallestBlock;
    m_kString = nullptr;
    for (;;)
    {
        if (blockSize > kStringMaxLength)
        {
            throw NiBadAlloc();
        }
        char* buffer = AllocateBlock(static_cast<uint32_t>(blockSize));
        const uint32_t room = static_cast<uint32_t>(blockSize) - kStringHeaderSize;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer, room, format, args);
        va_end(args);
        if (written >= 0 && static_cast<uint32_t>(written) + 1 < room)
        {
            m_kString = buffer;
            SetLength(static_cast<uint32_t>(written));
            return;
        }
        Release(buffer);
        if (written < 0)
        {
            // A format the C library cannot write: no text rather than growing for ever.
            return;
        }
        blockSize = 2 * uint64_t{room} + kStringHeaderSize;
    }
}

// Joins and relations --------------------------------------------------------------------------

NiString operator+(const NiString& left, const NiString& right)
{
    NiString result = NiString::DetachedCopy(left);
    result.Concatenate(right.c_str());
    return result;
}

NiString operator+(const NiString& left, const char* right)
{
    NiString result = NiString::DetachedCopy(left);
    result.Concatenate(right);
    return result;
}

NiString operator+(const char* left, const NiString& right)
{
    NiString result(left);
    result.Concatenate(right.c_str());
    return result;
}

NiString operator+(const NiString& left, char right)
{
    NiString result = NiString::DetachedCopy(left);
    result.Concatenate(right);
    return result;
}

NiString operator+(char left, const NiString& right)
{
    NiString result(left);
    result.Concatenate(right.c_str());
    return result;
}

bool operator==(const NiString& left, const NiString& right)
{
    return left.Equals(right.c_str());
}
bool operator==(const NiString& left, const char* right)
{
    return left.Equals(right);
}
bool operator==(const char* left, const NiString& right)
{
    return right.Equals(left);
}
bool operator!=(const NiString& left, const NiString& right)
{
    return !left.Equals(right.c_str());
}
bool operator!=(const NiString& left, const char* right)
{
    return !left.Equals(right);
}
bool operator!=(const char* left, const NiString& right)
{
    return !right.Equals(left);
}
bool operator<(const NiString& left, const NiString& right)
{
    return left.Compare(right.c_str()) < 0;
}
bool operator<(const NiString& left, const char* right)
{
    return left.Compare(right) < 0;
}
bool operator<(const char* left, const NiString& right)
{
    return right.Compare(left) > 0;
}
bool operator>(const NiString& left, const NiString& right)
{
    return left.Compare(right.c_str()) > 0;
}
bool operator>(const NiString& left, const char* right)
{
    return left.Compare(right) > 0;
}
bool operator>(const char* left, const NiString& right)
{
    return right.Compare(left) < 0;
}
bool operator<=(const NiString& left, const NiString& right)
{
    return left.Compare(right.c_str()) <= 0;
}
bool operator<=(const NiString& left, const char* right)
{
    return left.Compare(right) <= 0;
}
bool operator<=(const char* left, const NiString& right)
{
    return right.Compare(left) >= 0;
}
bool operator>=(const NiString& left, const NiString& right)
{
    return left.Compare(right.c_str()) >= 0;
}
bool operator>=(const NiString& left, const char* right)
{
    return left.Compare(right) >= 0;
}
bool operator>=(const char* left, const NiString& right)
{
    return right.Compare(left) <= 0;
}
