// Fuzz target for the compressed gump message (0xDD): the input is the message body behind its
// length field. The record is read, both blocks inflated, the lines decoded and the layout parsed,
// then the whole message goes through the handler with recording gump windows.
#include "game/handlers/CompressedGump.h"
#include "game/handlers/GGCoreLayout.h"
#include "game/handlers/GenericGump2MessageHandler.h"
#include "game/handlers/HandlerServices.h"
#include "net/buffers/BasicNetBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

class FuzzGumps final : public IHandlerGumps, public IGenericGumpWindow
{
public:
    void CreateGenericGump(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                           uint32_t lineCount, uint32_t, uint32_t gumpId, uint32_t, uint32_t) override
    {
        Check(layout, lines, lineCount);
        m_openId = gumpId;
    }
    IGenericGumpWindow* FindGenericGump(uint32_t gumpId) override
    {
        return gumpId == m_openId ? this : nullptr;
    }
    void CloseGenericGumps(uint32_t) override {}
    void Update(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                uint32_t lineCount) override
    {
        Check(layout, lines, lineCount);
    }

private:
    static void Check(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                      uint32_t lineCount)
    {
        if (layout.size() > kMaxInflatedGumpBlock || lines.size() > lineCount)
        {
            __builtin_trap();
        }
    }
    uint32_t m_openId = 0xFFFFFFFF;
};

QMNetMessageReceivePtr Message(const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    const uint8_t head[3] = {0xDD, static_cast<uint8_t>((size + 3) >> 8), static_cast<uint8_t>(size + 3)};
    buffer->Append(head, 3);
    if (size > 0)
    {
        buffer->Append(data, static_cast<uint32_t>(size));
    }
    return std::make_shared<QMNetMessageReceive>(buffer, 3, 0xDD);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF - 3)
    {
        return 0;
    }
    CompressedGumpRecord record;
    if (ReadCompressedGumpRecord(*Message(data, size), record))
    {
        if (record.layout.size() != record.layoutLength || record.text.size() != record.textLength)
        {
            __builtin_trap();
        }
        std::vector<uint8_t> layout;
        std::vector<uint8_t> text;
        InflateGumpBlock(record.layout, layout);
        InflateGumpBlock(record.text, text);
        std::vector<std::u16string> lines;
        DecodeGumpTextLines(text, record.lineCount, lines);
        if (layout.size() > kMaxInflatedGumpBlock || lines.size() > text.size() / 2)
        {
            __builtin_trap();
        }
        GGCoreLayout parsed;
        ParseGGCoreLayout(layout, parsed,
                          [](uint32_t, const std::vector<std::u16string>&) { return std::u16string(); });
    }

    FuzzGumps gumps;
    ServiceSlot<IHandlerGumps>::Install(&gumps);
    GenericGump2MessageHandler handler;
    handler.OnCompressedGump(Message(data, size));
    ServiceSlot<IHandlerGumps>::Install(nullptr);
    return 0;
}
