// Publication of the script-drawn gumps and the replies of their Lua windows.
#include "game/handlers/GGCoreData.h"

#include "core/events/Event.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/GGCoreLayout.h"
#include "game/handlers/GumpReplies.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PlayerRequests.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint8_t kGGCoreGumpReplyId = 0xB1;
constexpr uint8_t kGGCoreTextReplyId = 0x9A;
constexpr uint8_t kGGCoreUnicodeReplyId = 0xC2;

enum class GGCoreKind
{
    Number,
    NumberTable,
    WStringTable
};

struct GGCoreKey
{
    const char* name;
    GGCoreKind kind;
};

// In registration order.
constexpr GGCoreKey kPublishedKeys[] = {
    {"GumpId", GGCoreKind::Number},
    {"ObjectId", GGCoreKind::Number},
    {"descCount", GGCoreKind::Number},
    {"desc", GGCoreKind::NumberTable},
    {"stringDataCount", GGCoreKind::Number},
    {"stringData", GGCoreKind::WStringTable},
    {"localizedDataCount", GGCoreKind::Number},
    {"localizedData", GGCoreKind::WStringTable},
    {"buttonIdDataCount", GGCoreKind::Number},
    {"buttonIdData", GGCoreKind::NumberTable},
    {"gumppicNumDataCount", GGCoreKind::Number},
    {"gumppicNumData", GGCoreKind::NumberTable},
    {"portImgData", GGCoreKind::NumberTable},
    {"textHueDataCount", GGCoreKind::Number},
    {"textHueData", GGCoreKind::NumberTable},
    {"toolTipData", GGCoreKind::NumberTable},
    {"descPageIndex", GGCoreKind::NumberTable},
    {"stringPageIndex", GGCoreKind::NumberTable},
    {"buttonPageIndex", GGCoreKind::NumberTable},
    {"tilePageIndex", GGCoreKind::NumberTable},
    {"portPageIndex", GGCoreKind::NumberTable},
    {"tokenPageIndex", GGCoreKind::NumberTable},
    {"huePageIndex", GGCoreKind::NumberTable},
    {"toolTipPageIndex", GGCoreKind::NumberTable},
};

constexpr GGCoreKey kAnswerKeys[] = {
    {"GumpId", GGCoreKind::Number},
    {"ObjectId", GGCoreKind::Number},
    {"ButtonId", GGCoreKind::Number},
    {"NumCountSelections", GGCoreKind::Number},
    {"CountSelections", GGCoreKind::NumberTable},
    {"NumCountEntries", GGCoreKind::Number},
    {"CountEntries.Id", GGCoreKind::NumberTable},
    {"CountEntries.Length", GGCoreKind::NumberTable},
    {"CountEntries.Text", GGCoreKind::WStringTable},
    {"TextEntryID", GGCoreKind::Number},
    {"TheCode", GGCoreKind::Number},
    {"TheTexts", GGCoreKind::WStringTable},
    {"TheTextLengths", GGCoreKind::NumberTable},
};

LuaScriptHost* s_ggCoreHost = nullptr;

std::string PublishedPath(const char* key)
{
    return std::string("WindowData.GG_Core.") + key;
}

std::string AnswerPath(const char* key)
{
    return std::string("ReturnWindowData.GG_Core.") + key;
}

void RegisterGGCoreVariable(LuaScriptHost& host, const std::string& name, GGCoreKind kind)
{
    LuaVariablePath path;
    if (!host.MakeVariablePath(0, path, name.c_str()))
    {
        return;
    }
    switch (kind)
    {
    case GGCoreKind::Number:
        host.RegisterNumber(path, 0, 0.0);
        break;
    case GGCoreKind::NumberTable:
        host.RegisterNumberTable(path, 0, {});
        break;
    case GGCoreKind::WStringTable:
        host.RegisterWStringTable(path, 0, {});
        break;
    }
}

void SetGGCoreNumber(LuaScriptHost& host, const std::string& name, double value)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.SetNumber(path, value);
    }
}

void SetGGCoreNumbers(LuaScriptHost& host, const std::string& name, const std::vector<int32_t>& values)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.SetNumberTable(path, std::vector<double>(values.begin(), values.end()));
    }
}

void SetGGCoreTexts(LuaScriptHost& host, const std::string& name, const std::vector<std::u16string>& values)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.SetWStringTable(path, values);
    }
}

double ReadGGCoreNumber(LuaScriptHost& host, const std::string& name)
{
    LuaVariablePath path;
    double value = 0.0;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.ReadNumber(path, value);
    }
    return value;
}

// Reads an answer counter and puts it back to 0.
double TakeGGCoreNumber(LuaScriptHost& host, const std::string& name)
{
    const double value = ReadGGCoreNumber(host, name);
    SetGGCoreNumber(host, name, 0.0);
    return value;
}

// A count the Lua window wrote, held to what its table holds.
size_t ClampScriptCount(double value, size_t available)
{
    if (!std::isfinite(value) || value < 1.0)
    {
        return 0;
    }
    return value >= static_cast<double>(available) ? available : static_cast<size_t>(value);
}

void DispatchGGCoreEvent(uint32_t eventId)
{
    if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
    {
        shell->DispatchEvent(eventId);
    }
}

std::string CurrentGGCoreLanguage()
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetLanguageCode() : std::string();
}

} // namespace

namespace qm_generic_gump_system
{

void GenericGumpEventProcessor::HandleEvent(Event& event)
{
    const uint32_t id = event.GetId();
    if ((id >> 16) != 1 || s_ggCoreHost == nullptr)
    {
        return;
    }
    if (id != kEventGenericGumpAction && id != kEventGenericGumpTextEntryAction &&
        id != kEventGenericGumpTextEntryUAction)
    {
        return;
    }
    const uint32_t gumpId = ScriptNumberToU32(ReadGGCoreNumber(*s_ggCoreHost, AnswerPath("GumpId")));
    const uint32_t serial = ScriptNumberToU32(ReadGGCoreNumber(*s_ggCoreHost, AnswerPath("ObjectId")));
    if (id == kEventGenericGumpAction)
    {
        SendGGCoreButtonReply(gumpId, serial);
    }
    else if (id == kEventGenericGumpTextEntryAction)
    {
        SendGGCoreTextReply(serial);
    }
    else
    {
        SendGGCoreUnicodeTextReply(serial);
    }
}

GenericGumpEventProcessor& GetGenericGumpEventProcessor()
{
    static GenericGumpEventProcessor processor;
    return processor;
}

} // namespace qm_generic_gump_system

void InitializeGGCoreData(LuaScriptHost& host)
{
    s_ggCoreHost = &host;
    for (const GGCoreKey& key : kPublishedKeys)
    {
        RegisterGGCoreVariable(host, PublishedPath(key.name), key.kind);
    }
    for (const GGCoreKey& key : kAnswerKeys)
    {
        RegisterGGCoreVariable(host, AnswerPath(key.name), key.kind);
    }
    if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
    {
        auto& processor = qm_generic_gump_system::GetGenericGumpEventProcessor();
        for (const uint32_t event :
             {kEventGenericGumpAction, kEventGenericGumpTextEntryAction, kEventGenericGumpTextEntryUAction})
        {
            shell->AddEventHandler(event, &processor);
        }
    }
}

void ShutdownGGCoreData()
{
    s_ggCoreHost = nullptr;
}

LuaScriptHost* GetGGCoreDataHost()
{
    return s_ggCoreHost;
}

void PublishGGCoreGump(uint32_t gumpId, const GGCoreLayout& layout, const std::vector<std::u16string>& lines,
                       uint32_t serial)
{
    if (s_ggCoreHost != nullptr)
    {
        LuaScriptHost& host = *s_ggCoreHost;
        std::vector<int32_t> descriptions;
        descriptions.reserve(layout.descriptionIds.size());
        for (const std::string& text : layout.descriptionIds)
        {
            descriptions.push_back(ReadLayoutNumber(text));
        }
        SetGGCoreNumber(host, PublishedPath("GumpId"), gumpId);
        SetGGCoreNumber(host, PublishedPath("ObjectId"), serial);
        SetGGCoreNumber(host, PublishedPath("descCount"), static_cast<double>(descriptions.size()));
        SetGGCoreNumbers(host, PublishedPath("desc"), descriptions);
        SetGGCoreNumber(host, PublishedPath("stringDataCount"), static_cast<double>(lines.size()));
        SetGGCoreTexts(host, PublishedPath("stringData"), lines);
        SetGGCoreNumber(host, PublishedPath("localizedDataCount"),
                        static_cast<double>(layout.localizedTexts.size()));
        SetGGCoreTexts(host, PublishedPath("localizedData"), layout.localizedTexts);
        SetGGCoreNumber(host, PublishedPath("buttonIdDataCount"),
                        static_cast<double>(layout.buttonIds.size()));
        SetGGCoreNumbers(host, PublishedPath("buttonIdData"), layout.buttonIds);
        SetGGCoreNumber(host, PublishedPath("gumppicNumDataCount"),
                        static_cast<double>(layout.tileArtIds.size()));
        SetGGCoreNumbers(host, PublishedPath("gumppicNumData"), layout.tileArtIds);
        SetGGCoreNumbers(host, PublishedPath("portImgData"), layout.gumpArtIds);
        SetGGCoreNumber(host, PublishedPath("textHueDataCount"), static_cast<double>(layout.textHues.size()));
        SetGGCoreNumbers(host, PublishedPath("textHueData"), layout.textHues);
        SetGGCoreNumbers(host, PublishedPath("toolTipData"), layout.tooltipIds);
        static constexpr const char* kPageKeys[kPageListCount] = {
            "descPageIndex", "stringPageIndex", "buttonPageIndex", "tilePageIndex",
            "portPageIndex", "tokenPageIndex",  "huePageIndex",    "toolTipPageIndex"};
        for (size_t list = 0; list < kPageListCount; ++list)
        {
            SetGGCoreNumbers(host, PublishedPath(kPageKeys[list]), layout.pageIndexes[list]);
        }
    }
    DispatchGGCoreEvent(kEventGGArrived);
}

QMNetMessageSendPtr BuildGGCoreButtonReply(LuaScriptHost& host, uint32_t gumpId, uint32_t serial)
{
    GumpReply reply;
    reply.serial = serial;
    reply.gumpId = gumpId;
    reply.buttonId = ScriptNumberToU32(TakeGGCoreNumber(host, AnswerPath("ButtonId")));
    const double selections = TakeGGCoreNumber(host, AnswerPath("NumCountSelections"));
    const double entries = TakeGGCoreNumber(host, AnswerPath("NumCountEntries"));
    if (ClampScriptCount(selections, 1) != 0)
    {
        std::vector<double> switches;
        ReadNumberTableByName(host, AnswerPath("CountSelections"), switches);
        const size_t count = ClampScriptCount(selections, switches.size());
        for (size_t i = 0; i < count; ++i)
        {
            reply.switchIds.push_back(ScriptNumberToU32(switches[i]));
        }
    }
    if (ClampScriptCount(entries, 1) != 0)
    {
        std::vector<double> ids;
        std::vector<double> lengths;
        std::vector<std::u16string> texts;
        ReadNumberTableByName(host, AnswerPath("CountEntries.Id"), ids);
        ReadNumberTableByName(host, AnswerPath("CountEntries.Length"), lengths);
        ReadWStringTableByName(host, AnswerPath("CountEntries.Text"), texts);
        const size_t count = ClampScriptCount(entries, std::min(ids.size(), texts.size()));
        for (size_t i = 0; i < count; ++i)
        {
            GumpReplyTextEntry entry;
            entry.entryId = static_cast<uint16_t>(ScriptNumberToU32(ids[i]));
            entry.text = texts[i];
            reply.textEntries.push_back(std::move(entry));
        }
    }
    PrepareGumpReply(reply);
    QMNetMessageSendPtr message = CreateGameMessage(kGGCoreGumpReplyId, true);
    WriteGumpReply(*message, reply);
    return message;
}

QMNetMessageSendPtr BuildGGCoreTextReply(LuaScriptHost& host, uint32_t serial)
{
    const uint32_t promptId = ScriptNumberToU32(TakeGGCoreNumber(host, AnswerPath("TextEntryID")));
    const uint32_t code = ScriptNumberToU32(ReadGGCoreNumber(host, AnswerPath("TheCode")));
    std::vector<double> lengths;
    ReadNumberTableByName(host, AnswerPath("TheTextLengths"), lengths);
    std::vector<std::u16string> texts;
    ReadWStringTableByName(host, AnswerPath("TheTexts"), texts);
    std::string answer;
    uint32_t type = 0;
    if (!texts.empty())
    {
        type = code;
        for (const char16_t unit : texts.front())
        {
            if ((unit & 0xFF) == 0 || answer.size() >= kMaxTextPromptAnswer)
            {
                break;
            }
            answer.push_back(static_cast<char>(static_cast<uint8_t>(unit)));
        }
    }
    QMNetMessageSendPtr message = CreateGameMessage(kGGCoreTextReplyId, true);
    message->WriteUInt32(serial);
    message->WriteUInt32(promptId);
    message->WriteUInt32(type);
    message->WriteCString(answer);
    return message;
}

QMNetMessageSendPtr BuildGGCoreUnicodeTextReply(LuaScriptHost& host, uint32_t serial,
                                                const std::string& language)
{
    UnicodePromptReply reply;
    reply.serial = serial;
    reply.promptId = ScriptNumberToU32(TakeGGCoreNumber(host, AnswerPath("TextEntryID")));
    const uint32_t code = ScriptNumberToU32(ReadGGCoreNumber(host, AnswerPath("TheCode")));
    reply.language = language;
    std::vector<double> lengths;
    ReadNumberTableByName(host, AnswerPath("TheTextLengths"), lengths);
    std::vector<std::u16string> texts;
    ReadWStringTableByName(host, AnswerPath("TheTexts"), texts);
    if (!texts.empty())
    {
        reply.type = code;
        for (const char16_t unit : texts.front())
        {
            if (unit == 0 || reply.text.size() >= kMaxUnicodePromptAnswer)
            {
                break;
            }
            // Written in network order, the exchanged unit puts its low byte first.
            reply.text.push_back(static_cast<char16_t>((unit >> 8) | ((unit & 0xFF) << 8)));
        }
    }
    QMNetMessageSendPtr message = CreateGameMessage(kGGCoreUnicodeReplyId, true);
    WriteUnicodePromptReply(reply, *message);
    return message;
}

bool SendGGCoreButtonReply(uint32_t gumpId, uint32_t serial)
{
    return s_ggCoreHost != nullptr && SendGameMessage(BuildGGCoreButtonReply(*s_ggCoreHost, gumpId, serial));
}

bool SendGGCoreTextReply(uint32_t serial)
{
    return s_ggCoreHost != nullptr && SendGameMessage(BuildGGCoreTextReply(*s_ggCoreHost, serial));
}

bool SendGGCoreUnicodeTextReply(uint32_t serial)
{
    return s_ggCoreHost != nullptr &&
           SendGameMessage(BuildGGCoreUnicodeTextReply(*s_ggCoreHost, serial, CurrentGGCoreLanguage()));
}

void ReadNumberTableByName(LuaScriptHost& host, const std::string& name, std::vector<double>& out)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.ReadNumberTable(path, out);
    }
}

void ReadWStringTableByName(LuaScriptHost& host, const std::string& name, std::vector<std::u16string>& out)
{
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, name.c_str()))
    {
        host.ReadWStringTable(path, out);
    }
}

uint32_t ScriptNumberToU32(double value)
{
    return ScriptNumberBits(value).value_or(0);
}
