// One protocol message in memory: a shared byte buffer, a cursor and a byte-order flag, with
// bounded readers for received messages and growing writers for outgoing ones.
#pragma once

#include "net/buffers/BasicNetBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class INetMessage
{
public:
    virtual NetBufferPtr GetBuffer() const = 0;

protected:
    ~INetMessage() = default;
};

class NetMessage : public INetMessage
{
public:
    explicit NetMessage(NetBufferPtr buffer, uint32_t position = 0);
    virtual ~NetMessage() = default;

    NetBufferPtr GetBuffer() const override { return m_buffer; }
    uint32_t GetPosition() const { return m_position; }
    int32_t GetByteOrder() const { return m_networkOrder; }
    bool IsNetworkOrder() const { return m_networkOrder == 1; }

protected:
    NetBufferPtr m_buffer;
    uint32_t m_position = 0;
    int32_t m_networkOrder = 1;
};

class NetMessageReceive : public NetMessage
{
public:
    explicit NetMessageReceive(NetBufferPtr buffer, uint32_t position = 0);

    uint32_t GetRemaining() const;

    // n = 0 is true; too few bytes or no destination: false, nothing moves.
    bool ReadBytes(uint32_t count, void* destination);
    // n bytes up to the first 0; all n consumed. Too few bytes: empty, nothing consumed.
    void ReadString(uint32_t count, std::string& out);
    // Appends up to n characters; a 0 character is consumed and ends the text.
    void ReadWideString(uint32_t maxCount, std::u16string& out);
    // Resizes to n zero bytes and fills what the message still holds.
    void ReadBlock(uint32_t count, std::vector<uint8_t>& out);

protected:
    bool ReadInteger(uint32_t width, uint64_t& out);
};

class NetMessageSend : public NetMessage
{
public:
    NetMessageSend();

    // A field of exactly width bytes: the source is cut or padded with zeros.
    void WriteBytes(uint32_t width, const void* source, uint32_t length);
    // Appends count bytes: a field exactly as wide as its source.
    void WriteBytes(const void* source, uint32_t count) { WriteBytes(count, source, count); }
    // Appends a string's bytes without a terminator.
    void WriteBytes(const std::string& text)
    {
        WriteBytes(static_cast<uint32_t>(text.size()), text.data(), static_cast<uint32_t>(text.size()));
    }
    void WriteUInt8(uint8_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    // The string's bytes and one 0 byte.
    void WriteCString(const std::string& text);
    // Exactly count characters: the text's, then 0 characters.
    void WriteWideString(const std::u16string& text, uint32_t count);

protected:
    void WriteInteger(uint32_t width, uint64_t value);
};
