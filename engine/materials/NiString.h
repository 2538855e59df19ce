// The engine's mutable text value for long or growing texts (fragment bodies, descriptions,
// generated program text). Copies share one counted buffer; a change first makes the buffer the
// string's own, so sharing is never visible. A string without a buffer reads as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>

class NiPoint3;
class NiColor;
class NiColorA;

class NiString
{
public:
    // Returned by the searches when nothing is found.
    static constexpr int32_t kNotFound = -1;

    NiString() = default;
    NiString(const char* text);
    explicit NiString(char c);
    // An empty text with room for that many characters; a negative length counts as 0.
    explicit NiString(int32_t room);
    // Shares the other string's buffer.
    NiString(const NiString& other);
    NiString(NiString&& other) noexcept;
    ~NiString();

    // A copy in a buffer of its own.
    static NiString DetachedCopy(const NiString& other);

    // Shares the other string's buffer.
    NiString& operator=(const NiString& other);
    NiString& operator=(NiString&& other) noexcept;
    // Copies the text in; null leaves the string without text.
    NiString& operator=(const char* text);
    NiString& operator=(char c);
    // Copies the other string's text in rather than sharing its buffer.
    void AssignCopy(const NiString& other) { *this = other.c_str(); }

    // A NiMalloc copy of the text for the caller to NiFree; an empty C string without text.
    char* MakeExternalCopy() const;

    // Queries.
    uint32_t Length() const;
    bool IsEmpty() const { return Length() == 0; }
    // The character at a position; 0 at or beyond the length.
    char GetAt(uint32_t index) const;
    // The characters, or null without text.
    const char* c_str() const { return m_kString; }
    operator const char*() const { return m_kString; }
    // Characters the buffer can hold, its terminating zero included; 0 without text.
    uint32_t GetRoom() const;
    // Bytes of the whole buffer, header included; 0 without text.
    uint32_t GetBlockSize() const;
    // Strings sharing the buffer; 0 without text.
    int32_t GetRefCount() const;

    // Comparisons: byte order of unsigned characters, as strcmp; null reads as the empty text.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    bool Equals(const char* text) const;
    bool EqualsNoCase(const char* text) const;

    // Searches; positions count from 0.
    int32_t Find(char c, uint32_t start = 0) const;
    int32_t Find(const char* text, uint32_t start = 0) const;
    int32_t FindReverse(char c) const;
    int32_t FindReverse(char c, uint32_t start) const;
    bool Contains(const char* text) const;
    bool ContainsNoCase(const char* text) const;
    // The first "-" or "0" character: what lets a number parsed as 0 count as read.
    int32_t FindMinusOrZero() const;

    // Substrings, each a new string without text when the range is empty or invalid.
    // Characters from begin up to, not including, end.
    NiString GetSubstring(uint32_t begin, uint32_t end) const;
    // From start up to, not including, the first of the given characters (none when none occurs).
    NiString GetSubstringUpTo(uint32_t start, const char* delimiters) const;
    // count characters from start; -1, or a count past the end, takes the rest.
    NiString Mid(uint32_t start, int32_t count = -1) const;
    NiString Left(uint32_t count) const;
    NiString Right(uint32_t count) const;

    // Changes.
    // Positions at or beyond the length are ignored; the zero character cuts the text there.
    void SetAt(uint32_t index, char c);
    void ToUpper();
    void ToLower();
    void Reverse();
    void TrimLeft(char c = ' ');
    void TrimRight(char c = ' ');
    // Before the position; at or beyond the length, appends.
    void Insert(const char* text, uint32_t position);
    // count characters from the position, fewer when the text ends first.
    void RemoveRange(uint32_t position, uint32_t count);
    void Concatenate(const char* text);
    void Concatenate(char c);
    NiString& operator+=(const NiString& other);
    NiString& operator+=(const char* text);
    NiString& operator+=(char c);
    // Replaces the text by printf-style formatting; the arguments may point into this string.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Value strings: each parser returns true on success and writes through its argument.
    bool ToBool(bool& value) const;
    bool ToInt(int32_t& value) const;
    bool ToFloat(float& value) const;
    bool ToPoint3(NiPoint3& value) const;
    bool ToRGB(NiColor& value) const;
    bool ToRGBA(NiColorA& value) const;
    static bool ToBoolOrFalse(const NiString& text);
    static NiString FromBool(bool value);
    static NiString FromInt(int32_t value);
    static NiString FromFloat(float value);
    static NiString FromPoint3(const NiPoint3& value);
    static NiString FromRGB(const NiColor& value);
    static NiString FromRGBA(const NiColorA& value);

    // The block size a buffer for a text of that many characters gets.
    static uint32_t GetBlockSizeFor(uint32_t length);

private:
    struct Header;

    // A new buffer (reference count 1) holding a copy of the text; null for null.
    static char* AllocateAndCopy(const char* text);

    static Header* GetHeader(char* buffer);
    static const Header* GetHeader(const char* buffer);
    // A buffer with room for a text of that length, holding the empty text.
    static char* Allocate(uint32_t length);
    static char* AllocateBlock(uint32_t blockSize);
    static void AddRef(char* buffer);
    static void Release(char* buffer);

    // Gives the string a buffer of its own (a copy when shared).
    void MakeOwn();
    // A buffer of its own with room for the current text plus extra characters.
    void Reserve(uint32_t extra);
    void SetLength(uint32_t length);

    char* m_kString = nullptr;
};

// Joins: the left text followed by the right.
NiString operator+(const NiString& left, const NiString& right);
NiString operator+(const NiString& left, const char* right);
NiString operator+(const char* left, const NiString& right);
NiString operator+(const NiString& left, char right);
NiString operator+(char left, const NiString& right);

bool operator==(const NiString& left, const NiString& right);
bool operator==(const NiString& left, const char* right);
bool operator==(const char* left, const NiString& right);
bool operator!=(const NiString& left, const NiString& right);
bool operator!=(const NiString& left, const char* right);
bool operator!=(const char* left, const NiString& right);
bool operator<(const NiString& left, const NiString& right);
bool operator<(const NiString& left, const char* right);
bool operator<(const char* left, const NiString& right);
bool operator>(const NiString& left, const NiString& right);
bool operator>(const NiString& left, const char* right);
bool operator>(const char* left, const NiString& right);
bool operator<=(const NiString& left, const NiString& right);
bool operator<=(const NiString& left, const char* right);
bool operator<=(const char* left, const NiString& right);
bool operator>=(const NiString& left, const NiString& right);
bool operator>=(const NiString& left, const char* right);
bool operator>=(const char* left, const NiString& right);
