// Received messages of the multi protocol as framing hands them over, and zlib packing for
// design data.
#pragma once

#include "net/core/QMNetMessage.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

inline QMNetMessageReceivePtr MultiMessage(uint8_t id, const std::vector<uint8_t>& body, int subCommand = -1)
{
    std::vector<uint8_t> bytes{id, 0, 0};
    if (subCommand >= 0)
    {
        bytes.push_back(static_cast<uint8_t>(subCommand >> 8));
        bytes.push_back(static_cast<uint8_t>(subCommand));
    }
    const uint32_t position = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    return std::make_shared<QMNetMessageReceive>(MakeBuffer(bytes), position, id);
}

inline std::vector<uint8_t> DeflateBytes(const std::vector<uint8_t>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

// A format-3 plane: header with the 12-bit lengths split as the format does, then the data.
inline void AppendDesignPlane(std::vector<uint8_t>& design, uint8_t kind, uint8_t index,
                              const std::vector<uint8_t>& raw)
{
    const std::vector<uint8_t> packed = DeflateBytes(raw);
    const uint32_t u = static_cast<uint32_t>(raw.size());
    const uint32_t c = static_cast<uint32_t>(packed.size());
    design.push_back(static_cast<uint8_t>((kind << 4) | index));
    design.push_back(static_cast<uint8_t>(u & 0xFF));
    design.push_back(static_cast<uint8_t>(c & 0xFF));
    design.push_back(static_cast<uint8_t>(((u >> 8) << 4) | (c >> 8)));
    design.insert(design.end(), packed.begin(), packed.end());
}

// Message 0xD8 with its fields in order.
inline QMNetMessageReceivePtr HouseDesignMessage(uint8_t format, uint8_t flag, uint32_t serial,
                                                 uint32_t revision, uint16_t tileCount,
                                                 const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> body = {format,
                                 flag,
                                 static_cast<uint8_t>(serial >> 24),
                                 static_cast<uint8_t>(serial >> 16),
                                 static_cast<uint8_t>(serial >> 8),
                                 static_cast<uint8_t>(serial),
                                 static_cast<uint8_t>(revision >> 24),
                                 static_cast<uint8_t>(revision >> 16),
                                 static_cast<uint8_t>(revision >> 8),
                                 static_cast<uint8_t>(revision),
                                 static_cast<uint8_t>(tileCount >> 8),
                                 static_cast<uint8_t>(tileCount),
                                 static_cast<uint8_t>(data.size() >> 8),
                                 static_cast<uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    return MultiMessage(0xD8, body);
}

inline QMNetMessageReceivePtr MultiVersionMessage(uint32_t serial, uint32_t revision)
{
    return MultiMessage(0xBF,
                        {static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                         static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial),
                         static_cast<uint8_t>(revision >> 24), static_cast<uint8_t>(revision >> 16),
                         static_cast<uint8_t>(revision >> 8), static_cast<uint8_t>(revision)},
                        0x1D);
}
