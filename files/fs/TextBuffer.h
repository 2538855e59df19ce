// A read cursor over text that has been read into memory (usually a memory input file).
#pragma once

#include <cstddef>
#include <cstdint>

class CorvInputFile;

class TextBuffer
{
public:
    // A buffer made without a file: it owns its (absent) bytes and holds nothing.
    TextBuffer();
    // A view of a (memory) file's bytes; the caller keeps the file alive. A null file, or one
    // whose content is not held in memory, gives no data.
    explicit TextBuffer(const CorvInputFile* file);
    // A view of another buffer's bytes, starting at position 0.
    TextBuffer(const TextBuffer& other);
    // A view of `size` bytes owned by the caller.
    TextBuffer(const char* data, int32_t size);
    virtual ~TextBuffer();
    TextBuffer& operator=(const TextBuffer&) = delete;

    bool HasData() const { return m_data != nullptr && m_size > 0; }
    // Answers (and remembers) whether the position has reached the size.
    bool IsAtEnd();
    // The end flag as last set, without testing the position again.
    bool EndFlag() const { return m_end; }
    // Moves the position (clamped to the data); answers whether it is now at the end.
    bool Seek(int32_t position);
    int32_t Tell() const { return m_position; }
    int32_t GetSize() const { return m_size; }
    const char* GetData() const { return m_data; }
    // The byte at the position, 0 at the end.
    char PeekChar() const;
    // Copies the line (cut to capacity - 1) and steps over one CR and then one LF; false at the end.
    bool ReadLine(char* destination, size_t capacity);
    // Moves past the rest of the line and every CR and LF behind it.
    void SkipLine();

private:
    const char* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_position = 0;
    bool m_ownsData = false;
    bool m_end = false;
};
