// The gump messages of the test shard.
#include "tools/shardlib/GumpMessageBuilders.h"

#include <zlib.h>

MessageBytes CompressGumpBlock(const MessageBytes& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    MessageBytes stream(size);
    if (compress(stream.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK)
    {
        return {};
    }
    stream.resize(size);
    BigEndianWriter block;
    block.U32(static_cast<uint32_t>(bytes.size()));
    block.bytes.insert(block.bytes.end(), stream.begin(), stream.end());
    return block.bytes;
}

MessageBytes EncodeGumpTextLines(const std::vector<std::u16string>& lines)
{
    BigEndianWriter text;
    for (const std::u16string& line : lines)
    {
        text.U16(static_cast<uint32_t>(line.size()));
        for (const char16_t unit : line)
        {
            text.U16(unit);
        }
    }
    return text.bytes;
}

MessageBytes BuildRawCompressedGumpMessage(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y,
                                           const MessageBytes& layoutBlock, uint32_t lineCount,
                                           const MessageBytes& textBlock)
{
    BigEndianWriter body;
    body.U32(serial).U32(gumpId).U32(x).U32(y).U32(static_cast<uint32_t>(layoutBlock.size()));
    body.bytes.insert(body.bytes.end(), layoutBlock.begin(), layoutBlock.end());
    body.U32(lineCount).U32(static_cast<uint32_t>(textBlock.size()));
    body.bytes.insert(body.bytes.end(), textBlock.begin(), textBlock.end());
    return FrameMessage(0xDD, body.bytes, true);
}

MessageBytes BuildCompressedGumpMessage(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y,
                                        const std::string& layout, const std::vector<std::u16string>& lines)
{
    const MessageBytes layoutBlock = CompressGumpBlock(MessageBytes(layout.begin(), layout.end()));
    const MessageBytes textBlock =
        lines.empty() ? MessageBytes{} : CompressGumpBlock(EncodeGumpTextLines(lines));
    return BuildRawCompressedGumpMessage(serial, gumpId, x, y, layoutBlock,
                                         static_cast<uint32_t>(lines.size()), textBlock);
}

MessageBytes BuildOpenWebLinkMessage(const std::string& url)
{
    MessageBytes body(url.begin(), url.end());
    body.push_back(0);
    return FrameMessage(0xA5, body, true);
}

MessageBytes BuildCloseGumpMessage(uint32_t gumpId, uint32_t buttonId)
{
    return FrameGeneralCommand(0x04, BigEndianWriter().U32(gumpId).U32(buttonId).bytes);
}

std::vector<MessageBytes> BuildGumpStepMessages()
{
    using namespace scripted_gumps;
    return {
        BuildCompressedGumpMessage(kCoreSerial, kCoreGump, 0, 0, kCoreLayout, kCoreLines),
        BuildCompressedGumpMessage(kGenericSerial, kGenericGump, 120, 80, kGenericLayout, kGenericLines),
        BuildCompressedGumpMessage(kGenericSerial, kInPlaceGump, kInPlaceX, kInPlaceY, kInPlaceLayout,
                                   {u"one"}),
        BuildCompressedGumpMessage(kGenericSerial, kInPlaceGump, kInPlaceX, kInPlaceY, kInPlaceLayout,
                                   {u"two"}),
        BuildCompressedGumpMessage(kGenericSerial, kVendorSearchGump, 0, 0, kGenericLayout, {}),
        BuildCloseGumpMessage(kCoreGump, kCloseButton),
        BuildCloseGumpMessage(kVendorSearchGump, 0),
        BuildOpenWebLinkMessage(kRefusedLink),
        BuildOpenWebLinkMessage(kAllowedLink),
    };
}
