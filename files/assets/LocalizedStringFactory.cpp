// The localized string table record reader and its UTF-8 decoder.
#include "files/assets/LocalizedStringFactory.h"

#include "files/assets/Blob.h"
#include "files/assets/LocalizedStringTableAsset.h"

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kHeadSize = 6;
constexpr uint32_t kEntryHeadSize = 7;
} // namespace

uint32_t LocalizedStringFactory::DecodeUtf8(char16_t* destination, const uint8_t* text, uint32_t length)
{
    if (destination == nullptr)
        return 0;
    uint32_t units = 0;
    if (text == nullptr || length == 0 || text[0] == 0)
    {
        destination[0] = 0;
        return 0;
    }
    uint32_t i = 0;
    for (;;)
    {
        const uint32_t lead = text[i];
        uint32_t character = 0;
        if (lead < 0x80)
        {
            character = lead;
            i += 1;
        }
        else if (lead >= 0xE0)
        {
            if (length - i < 3)
                break; // the continuation bytes are not there
            character = (lead << 12) | ((uint32_t{text[i + 1]} - 0x80) << 6) | (uint32_t{text[i + 2]} - 0x80);
            i += 3;
        }
        else
        {
            if (length - i < 2)
                break;
            character = ((lead - 0xC0) << 6) | (uint32_t{text[i + 1]} - 0x80);
            i += 2;
        }
        destination[units++] = static_cast<char16_t>(character & 0xFFFF);
        if (i >= length || text[i] == 0)
            break;
    }
    destination[units] = 0;
    return units;
}

std::shared_ptr<IAsset> LocalizedStringFactory::CreateAssetFromRecord(uint8_t /*typeId*/, uint32_t /*number*/,
                                                                      uint32_t /*typeWord*/,
                                                                      const std::shared_ptr<Blob>& blob)
{
    if (!blob)
        return {};
    auto table = std::make_shared<LocalizedStringTableAsset>();
    const uint32_t size = blob->GetSize();
    if (size <= kHeadSize)
        return table;
    std::vector<char16_t> scratch;
    bool ok = true;
    uint32_t offset = kHeadSize;
    while (offset < size)
    {
        uint32_t cursor = offset;
        uint32_t id = 0;
        uint8_t unused = 0;
        uint16_t length = 0;
        if (!ReadBlobValue(*blob, cursor, id, ok) || !ReadBlobValue(*blob, cursor, unused, ok) ||
            !ReadBlobValue(*blob, cursor, length, ok))
            break;
        if (uint64_t{offset} + kEntryHeadSize + length > size)
            break;
        scratch.resize(size_t{length} + 1);
        const uint32_t units = DecodeUtf8(scratch.data(), blob->GetData() + cursor, length);
        table->SetString(id, std::u16string(scratch.data(), units));
        offset += kEntryHeadSize + length;
    }
    return table;
}
