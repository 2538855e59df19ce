// Walks comma-separated text line by line and field by field (game-data and sound tables).
#pragma once

#include <cstddef>
#include <cstdint>

class TextBuffer;

class TextLineReader
{
public:
    // Binds the buffer (not owned) and drops `linesToSkip` header lines.
    TextLineReader(TextBuffer* buffer, int linesToSkip);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // Makes the next line current (cut to 2047 characters); false at the end.
    bool NextLine();
    // Takes the next field off the current line; a comma inside a '"' pair does not end a field
    // and the quotes are dropped. The field is cut to capacity - 1.
    bool ReadField(char* destination, size_t capacity);
    int32_t ReadInt(int32_t defaultValue);
    float ReadFloat(float defaultValue);
    bool TryReadInt(int32_t* out, int32_t defaultValue);
    bool TryReadFloat(float* out, float defaultValue);
    bool ReadBool();
    void SkipField();
    bool IsValid() const;
    void Close();
    void Release();

    const char* GetLine() const { return m_line; }

private:
    bool CanRead() const;

    TextBuffer* m_buffer = nullptr;
    char m_line[2048] = {};
    bool m_ownsBuffer = false;
};

// Number readers shared by the text readers: leading blanks and a sign allowed, 32-bit results
// clamped; false when no digit was found.
bool ParseInt32Text(const char* text, int32_t* out);
bool ParseFloatText(const char* text, float* out);
