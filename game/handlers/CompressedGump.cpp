// Reading and inflating the compressed gump message.
#include "game/handlers/CompressedGump.h"

#include "net/core/QMNetMessage.h"

#include <zlib.h>

namespace
{
uint32_t ReadGumpWord(QMNetMessageReceive& message)
{
    uint32_t value = 0;
    message.ReadUInt32(value);
    return value;
}

uint32_t ReadGumpBlockSize(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}
} // namespace

bool ReadCompressedGumpRecord(QMNetMessageReceive& message, CompressedGumpRecord& record)
{
    record = CompressedGumpRecord{};
    record.serial = ReadGumpWord(message);
    record.gumpId = ReadGumpWord(message);
    record.x = ReadGumpWord(message);
    record.y = ReadGumpWord(message);
    record.layoutLength = ReadGumpWord(message);
    if (record.layoutLength > message.GetRemaining())
    {
        return false;
    }
    message.ReadBlock(record.layoutLength, record.layout);
    record.lineCount = ReadGumpWord(message);
    record.textLength = ReadGumpWord(message);
    if (record.textLength > message.GetRemaining())
    {
        return false;
    }
    message.ReadBlock(record.textLength, record.text);
    return true;
}

bool InflateGumpBlock(const std::vector<uint8_t>& block, std::vector<uint8_t>& out)
{
    if (block.size() < 4)
    {
        return false;
    }
    const uint32_t size = ReadGumpBlockSize(block.data());
    if (size == 0)
    {
        out.clear();
        return true;
    }
    if (size > kMaxInflatedGumpBlock)
    {
        return false;
    }
    std::vector<uint8_t> inflated(size);
    uLongf produced = size;
    const int result =
        uncompress(inflated.data(), &produced, block.data() + 4, static_cast<uLong>(block.size() - 4));
    if (result != Z_OK)
    {
        return false;
    }
    inflated.resize(produced);
    out = std::move(inflated);
    return true;
}

void DecodeGumpTextLines(const std::vector<uint8_t>& bytes, uint32_t lineCount,
                         std::vector<std::u16string>& out)
{
    size_t position = 0;
    for (uint32_t line = 0; line < lineCount; ++line)
    {
        if (bytes.size() - position < 2)
        {
            return;
        }
        const size_t count = static_cast<size_t>(bytes[position]) << 8 | bytes[position + 1];
        position += 2;
        if ((bytes.size() - position) / 2 < count)
        {
            return;
        }
        std::u16string text(count, u'\0');
        for (size_t i = 0; i < count; ++i)
        {
            text[i] = static_cast<char16_t>(bytes[position] << 8 | bytes[position + 1]);
            position += 2;
        }
        out.push_back(std::move(text));
    }
}
