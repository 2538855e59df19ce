// Plain and localized server text lines.
#include "game/handlers/TextIdPacketHandler.h"

#include "files/strings/LanguageSettings.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/HandlerServices.h"
#include "game/systems/PartyList.h"
#include "net/core/GameServerConnection.h"
#include "world/objects/ObjectServices.h"

namespace
{

constexpr uint8_t kText = 0x1C;
constexpr uint8_t kLocalizedText = 0xC1;
constexpr uint8_t kLocalizedAffixText = 0xCC;
constexpr uint32_t kEventClosePartyInvite = 0x1003D;

struct TextHeader
{
    uint32_t serial = 0;
    uint32_t textId = 0;
    uint8_t affixFlags = 0;
    std::string name;
};

// Serial, graphic, type, hue and font; then the text id (and affix flags) when given.
TextHeader ReadHeader(QMNetMessageReceive& message, bool withTextId, bool withAffix)
{
    TextHeader header;
    uint16_t unused16 = 0;
    uint8_t unused8 = 0;
    message.ReadUInt32(header.serial);
    message.ReadUInt16(unused16);
    message.ReadUInt8(unused8);
    message.ReadUInt16(unused16);
    message.ReadUInt16(unused16);
    if (withTextId)
    {
        message.ReadUInt32(header.textId);
    }
    if (withAffix)
    {
        message.ReadUInt8(header.affixFlags);
    }
    message.ReadString(30, header.name);
    return header;
}

// 8-bit text up to a NUL or the end of the message.
std::string ReadZeroEnded(QMNetMessageReceive& message)
{
    std::string text;
    uint8_t byte = 0;
    while (message.GetRemaining() > 0)
    {
        message.ReadUInt8(byte);
        if (byte == 0)
        {
            break;
        }
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// The first argument run; the later ones are read past and not used.
bool ReadArguments(QMNetMessageReceive& message, std::u16string& first)
{
    bool any = false;
    while (message.GetRemaining() >= 2)
    {
        std::u16string run;
        message.ReadWideString(message.GetRemaining(), run);
        if (!any)
        {
            first = std::move(run);
        }
        any = true;
    }
    return any;
}

std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
    {
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    }
    return wide;
}

bool IsIgnoredSpeaker(uint32_t serial)
{
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
    return chat != nullptr && chat->IsIgnored(serial);
}

void AddLine(const TextHeader& header, const std::u16string& text, uint32_t textId)
{
    IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (gameInterface == nullptr)
    {
        return;
    }
    const bool known = FindWorldObject(header.serial) != nullptr;
    gameInterface->AddChatText(Widen(header.name), known ? static_cast<int32_t>(header.serial) : -1,
                               known ? 2 : 1, 0, false, text, textId);
}

} // namespace

void TextIdPacketHandler::RegisterHandlers()
{
    RegisterMessageHandler(kLocalizedText,
                           MakeClassCallback(this, &TextIdPacketHandler::HandleLocalizedText));
    RegisterMessageHandler(kLocalizedAffixText,
                           MakeClassCallback(this, &TextIdPacketHandler::HandleLocalizedAffixText));
    RegisterMessageHandler(kText, MakeClassCallback(this, &TextIdPacketHandler::HandleText));
}

std::u16string TextIdPacketHandler::BuildLocalizedText(uint32_t textId, bool hasArguments,
                                                       const std::u16string& arguments)
{
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
    {
        return std::u16string();
    }
    std::u16string text = language->GetString(textId, language->GetCurrentLanguage());
    // Expanding an empty text publishes an empty id list, so that a line without arguments
    // leaves none of the previous line's ids behind.
    std::u16string none;
    language->ReplaceTokens(none, {});
    if (hasArguments)
    {
        language->ReplaceTokensFromArgs(arguments, text);
    }
    return text;
}

std::u16string TextIdPacketHandler::ApplyAffix(const std::u16string& text, const std::u16string& affix,
                                               uint8_t flags)
{
    switch (flags)
    {
    case 1:
    case 3:
    case 5:
        return affix + text;
    case 0:
    case 2:
    case 4:
        return text + affix;
    default:
        return text;
    }
}

void TextIdPacketHandler::HandleText(QMNetMessageReceivePtr message)
{
    const TextHeader header = ReadHeader(*message, false, false);
    const std::string text = ReadZeroEnded(*message);
    if (!HandlerIsInPlayState() || IsIgnoredSpeaker(header.serial))
    {
        return;
    }
    AddLine(header, Widen(text), 0);
}

void TextIdPacketHandler::HandleLocalizedText(QMNetMessageReceivePtr message)
{
    const TextHeader header = ReadHeader(*message, true, false);
    std::u16string arguments;
    const bool hasArguments = ReadArguments(*message, arguments);
    if (!HandlerIsInPlayState() || IsIgnoredSpeaker(header.serial))
    {
        return;
    }
    AddLine(header, BuildLocalizedText(header.textId, hasArguments, arguments), header.textId);
    if (header.textId == kPartyInviteClosedText)
    {
        // The invitation is over: nothing is left to accept, and the prompt closes.
        if (PartyList* party = GetPartyList())
        {
            party->SetInvitePending(0);
        }
        if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
        {
            shell->DispatchEvent(kEventClosePartyInvite);
        }
    }
}

void TextIdPacketHandler::HandleLocalizedAffixText(QMNetMessageReceivePtr message)
{
    const TextHeader header = ReadHeader(*message, true, true);
    const std::string affix = ReadZeroEnded(*message);
    std::u16string arguments;
    const bool hasArguments = ReadArguments(*message, arguments);
    if (!HandlerIsInPlayState() || IsIgnoredSpeaker(header.serial))
    {
        return;
    }
    const std::u16string text = BuildLocalizedText(header.textId, hasArguments, arguments);
    AddLine(header, ApplyAffix(text, Widen(affix), header.affixFlags), header.textId);
}
