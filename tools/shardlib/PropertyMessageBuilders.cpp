// The test shard's property messages.
#include "tools/shardlib/PropertyMessageBuilders.h"

#include "tools/shardlib/ScriptedDialogs.h"
#include "tools/shardlib/ScriptedWorld.h"

#include <string>

using namespace scripted_world;

MessageBytes BuildPropertyListMessage(uint32_t serial, uint32_t revision,
                                      const std::vector<PropertyLineBytes>& lines)
{
    BigEndianWriter body;
    body.U16(1).U32(serial).U8(0).U8(0).U32(revision);
    for (const PropertyLineBytes& line : lines)
    {
        body.U32(line.id).U16(static_cast<uint32_t>(line.args.size() * 2));
        for (const char16_t c : line.args)
            body.U16(c);
    }
    body.U32(0);
    return FrameMessage(0xD6, body.bytes, true);
}

MessageBytes BuildPropertyRevisionMessage(uint32_t serial, uint32_t revision)
{
    return FrameMessage(0xDC, BigEndianWriter().U32(serial).U32(revision).bytes, false);
}

std::vector<PropertyLineBytes> ScriptedPropertyLines(uint32_t serial)
{
    switch (serial)
    {
    case kStack:
        return {{kPropertyNameText, u"copper coins"}, {kPropertyWeightText, u"5"}};
    case kRecordItem:
        return {{kPropertyNameText, u"wooden chest"}, {kPropertyWeightText, u"12"}};
    case kBackpackContent:
        return {{kPropertyNameText, u"spare shirt"}};
    case kBackpack:
        return {{kPropertyNameText, u"backpack"}};
    case kMobile:
        return {{kPropertyNameText, u"wandering trader"}};
    case scripted_dialogs::kChestGem:
        return {{kPropertyNameText, u"amber gem"}};
    case scripted_dialogs::kChestCoins:
        return {{kPropertyNameText, u"gold coins"}};
    default:
        break;
    }
    // The scripted mobiles are named as their status names them.
    for (const ScriptedMobileStatus& mobile : ScriptedMobileStatuses())
    {
        if (mobile.serial == serial)
        {
            const std::string name(mobile.name);
            return {{kPropertyNameText, std::u16string(name.begin(), name.end())}};
        }
    }
    return {};
}

std::vector<uint32_t> ScriptedPropertySerials()
{
    return {kMobile, kStack, kRecordItem, kBackpackContent, kBackpack};
}

std::vector<MessageBytes> AnswerPropertyRequest(const std::vector<uint8_t>& request)
{
    std::vector<MessageBytes> answers;
    if (request.size() < 3 || request[0] != 0xD6)
        return answers;
    for (size_t at = 3; at + 4 <= request.size(); at += 4)
    {
        const uint32_t serial = (static_cast<uint32_t>(request[at]) << 24) |
                                (static_cast<uint32_t>(request[at + 1]) << 16) |
                                (static_cast<uint32_t>(request[at + 2]) << 8) | request[at + 3];
        const std::vector<PropertyLineBytes> lines = ScriptedPropertyLines(serial);
        if (!lines.empty())
            answers.push_back(BuildPropertyListMessage(serial, kPropertyRevision, lines));
    }
    return answers;
}
