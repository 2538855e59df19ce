// Reading and decoding house designs.
#include "world/multis/MultiTemplates.h"

#include "net/core/QMNetMessage.h"
#include "world/multis/QMMultiStatics.h"

#include <algorithm>
#include <zlib.h>

namespace
{
constexpr size_t kDesignEntrySize = 5;
constexpr size_t kDesignPlaneHeaderSize = 4;
constexpr size_t kV1HeaderSize = 4;

uint16_t DesignBig16(const uint8_t* p)
{
    return static_cast<uint16_t>((uint32_t{p[0]} << 8) | p[1]);
}

bool InflateDesignBlock(const uint8_t* source, size_t sourceLength, uint32_t expectedLength,
                        std::vector<uint8_t>& out)
{
    out.assign(expectedLength, 0);
    uLongf written = expectedLength;
    const int result = uncompress(out.data(), &written, source, static_cast<uLong>(sourceLength));
    if (result != Z_OK)
    {
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}
} // namespace

HouseDesignFields ReadHouseDesignFields(QMNetMessageReceive& message)
{
    HouseDesignFields fields;
    if (message.GetRemaining() >= 1)
    {
        message.ReadUInt8(fields.format);
    }
    if (message.GetRemaining() >= 1)
    {
        message.ReadUInt8(fields.housingCommandFlag);
    }
    message.ReadUInt32(fields.serial);
    message.ReadUInt32(fields.revision);
    message.ReadUInt16(fields.tileCount);
    message.ReadUInt16(fields.dataLength);
    const uint32_t present = std::min<uint32_t>(fields.dataLength, message.GetRemaining());
    fields.data.resize(present);
    if (present != 0 && !message.ReadBytes(present, fields.data.data()))
    {
        fields.data.clear();
    }
    return fields;
}

MultiPlaneHeader ParseMultiPlaneHeader(const uint8_t header[4])
{
    MultiPlaneHeader plane;
    plane.kind = static_cast<uint8_t>(header[0] >> 4);
    plane.index = static_cast<uint8_t>(header[0] & 0x0F);
    plane.uncompressedLength = (uint32_t{header[3]} >> 4) * 256 + header[1];
    plane.compressedLength = (uint32_t{header[3]} & 0x0F) * 256 + header[2];
    return plane;
}

bool DecodeMultiTemplateV0(const uint8_t* data, size_t size, uint16_t tileCount, DecodedMultiPlane& out)
{
    const size_t length = static_cast<uint16_t>(size_t{tileCount} * kDesignEntrySize);
    out = DecodedMultiPlane{};
    if (length > size)
    {
        return false;
    }
    out.bytes.assign(data, data + length);
    return true;
}

bool DecodeMultiTemplateV1(const uint8_t* data, size_t size, DecodedMultiPlane& out)
{
    out = DecodedMultiPlane{};
    if (size < kV1HeaderSize)
    {
        return false;
    }
    const uint16_t uncompressedLength = DesignBig16(data);
    const uint16_t compressedLength = DesignBig16(data + 2);
    if (compressedLength > size - kV1HeaderSize)
    {
        return false;
    }
    return InflateDesignBlock(data + kV1HeaderSize, compressedLength, uncompressedLength, out.bytes);
}

bool DecodeMultiTemplateV3(const uint8_t* data, size_t size, std::vector<DecodedMultiPlane>& out)
{
    out.clear();
    if (size < 1)
    {
        return false;
    }
    const uint8_t planeCount = data[0];
    size_t cursor = 1;
    for (uint8_t i = 0; i < planeCount; ++i)
    {
        if (size - cursor < kDesignPlaneHeaderSize)
        {
            return false;
        }
        const MultiPlaneHeader header = ParseMultiPlaneHeader(data + cursor);
        cursor += kDesignPlaneHeaderSize;
        if (header.compressedLength > size - cursor)
        {
            return false;
        }
        DecodedMultiPlane plane;
        plane.kind = header.kind;
        plane.index = header.index;
        if (!InflateDesignBlock(data + cursor, header.compressedLength, header.uncompressedLength,
                                plane.bytes))
        {
            return false;
        }
        cursor += header.compressedLength;
        out.push_back(std::move(plane));
    }
    return true;
}

std::vector<uint8_t> EncodeCachedMultiDesign(uint32_t version, const std::vector<MultiComponent>& components)
{
    std::vector<uint8_t> payload;
    payload.reserve(8 + components.size() * kDesignEntrySize);
    auto put32 = [&payload](uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            payload.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    put32(version);
    put32(static_cast<uint32_t>(components.size()));
    for (const MultiComponent& component : components)
    {
        payload.push_back(static_cast<uint8_t>(component.itemId));
        payload.push_back(static_cast<uint8_t>(component.itemId >> 8));
        payload.push_back(static_cast<uint8_t>(component.x));
        payload.push_back(static_cast<uint8_t>(component.y));
        payload.push_back(static_cast<uint8_t>(component.z));
    }
    return payload;
}

bool DecodeCachedMultiDesign(const uint8_t* payload, size_t size, uint32_t& version,
                             std::vector<MultiComponent>& components)
{
    components.clear();
    if (payload == nullptr || size < 8)
    {
        return false;
    }
    auto get32 = [payload](size_t at)
    {
        return uint32_t{payload[at]} | (uint32_t{payload[at + 1]} << 8) | (uint32_t{payload[at + 2]} << 16) |
               (uint32_t{payload[at + 3]} << 24);
    };
    const uint32_t count = get32(4);
    if (uint64_t{count} * kDesignEntrySize + 8 != size)
    {
        return false;
    }
    version = get32(0);
    components.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = payload + 8 + size_t{i} * kDesignEntrySize;
        components.push_back(MultiComponent{uint32_t{entry[0]} | (uint32_t{entry[1]} << 8),
                                            static_cast<int8_t>(entry[2]), static_cast<int8_t>(entry[3]),
                                            static_cast<int8_t>(entry[4])});
    }
    return true;
}
