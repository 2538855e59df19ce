// Big-endian message bodies and received messages as framing hands them to the handlers.
#pragma once

#include "net/core/QMNetMessage.h"
#include "tests/support/net/NetTestHelpers.h"

#include <string>

class Writer
{
public:
    Writer& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Writer& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    Writer& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    Writer& Text(const std::string& text, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    Bytes bytes;
};

// A received message as framing leaves it: the read position behind the id, the length field
// or the general command's sub-command.
inline QMNetMessageReceivePtr Received(uint8_t id, const Bytes& body, bool variable, int subCommand = -1)
{
    Bytes bytes{id};
    if (variable)
    {
        const size_t length = 3 + body.size() + (subCommand >= 0 ? 2 : 0);
        bytes.push_back(static_cast<uint8_t>(length >> 8));
        bytes.push_back(static_cast<uint8_t>(length));
    }
    if (subCommand >= 0)
    {
        bytes.push_back(static_cast<uint8_t>(subCommand >> 8));
        bytes.push_back(static_cast<uint8_t>(subCommand));
    }
    const uint32_t position = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return std::make_shared<QMNetMessageReceive>(MakeBuffer(bytes), position, id);
}
