// Fuzz target for framing and dispatch: arbitrary server bytes, cut into chunks by the input's
// first byte, must frame, dispatch and fail without crashing or growing without bound.
#include "net/core/Connection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/QMNetMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
class FuzzConnection final : public BaseConnection
{
public:
    std::string GetName() const override { return "fuzz"; }
};

struct Reader
{
    // Reads every field kind a handler might, past the end included.
    void On(QMNetMessageReceivePtr message)
    {
        uint8_t byte = 0;
        uint16_t word = 0;
        uint32_t dword = 0;
        uint64_t qword = 0;
        std::string text;
        std::u16string wide;
        std::vector<uint8_t> block;
        message->ReadUInt8(byte);
        message->ReadUInt16(word);
        message->ReadUInt32(dword);
        message->ReadUInt64(qword);
        message->ReadString(byte, text);
        message->ReadWideString(word & 0xFF, wide);
        message->ReadBlock(dword & 0xFFF, block);
        message->ReadBytes(3, &dword);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CreateMessageDefinitionTable();
    if (size == 0)
    {
        return 0;
    }
    // One connection for the whole run, as in the client; each input starts from empty queues.
    static FuzzConnection connection;
    static Reader reader;
    static const bool bound = []
    {
        for (int32_t id = 0; id < 256; ++id)
        {
            connection.RegisterMessageHandler(id, MakeClassCallback(&reader, &Reader::On));
        }
        return true;
    }();
    (void)bound;
    connection.ResetBuffers();
    const size_t chunk = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += chunk)
    {
        const size_t length = size - at < chunk ? size - at : chunk;
        connection.GetReceiveQueue().Append(
            std::make_shared<BasicNetBuffer>(data + at, static_cast<uint32_t>(length)));
        connection.ProcessReceived();
    }
    return 0;
}
