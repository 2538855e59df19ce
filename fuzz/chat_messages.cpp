// Fuzz target for the chat and text messages: the first byte picks speech (0xAE), a conference
// command (0xB2), a global-chat stanza (0xF9), a localized text (0xC1, 0xCC) or the chat list
// file readers; the rest is the message body (behind its length field) or the file's bytes.
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/ChatListFile.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/TextIdPacketHandler.h"
#include "net/buffers/BasicNetBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

constexpr uint8_t kIds[] = {0xAE, 0xB2, 0xF9, 0xC1, 0xCC, 0x00};

// In play, every filter on; chat lines are checked and dropped.
class FuzzServices final : public IHandlerShell, public IHandlerInterface
{
public:
    bool IsInPlayState() override { return true; }
    int32_t GetCursorKind() override { return 0; }
    void ClosePaperdollWindow(uint32_t) override {}
    void NotifyHealthBarMobileGone(uint32_t) override {}
    void CloseOverheadTextWindow(uint32_t) override {}
    void ShowTrackingPointer(uint32_t) override {}
    void RemoveTrackingPointer(uint32_t) override {}
    void AddChatText(const std::u16string& name, int32_t, int32_t channel, uint32_t, bool,
                     const std::u16string& text, uint32_t) override
    {
        if (channel < 1 || channel > 14 || name.size() > 0x10000 || text.size() > 0x10000)
        {
            __builtin_trap();
        }
    }
    void GetScreenMetrics(float& width, float& height, float& scale) override
    {
        width = 800.0f;
        height = 600.0f;
        scale = 1.0f;
    }
};

QMNetMessageReceivePtr Message(uint8_t id, const uint8_t* data, size_t size)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(&id, 1);
    const uint8_t length[2] = {static_cast<uint8_t>((size + 3) >> 8), static_cast<uint8_t>(size + 3)};
    buffer->Append(length, 2);
    if (size > 0)
    {
        buffer->Append(data, static_cast<uint32_t>(size));
    }
    return std::make_shared<QMNetMessageReceive>(buffer, 3, id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFF0)
    {
        return 0;
    }
    static FuzzServices services;
    static ChatPacketHandler* chat = []
    {
        ServiceSlot<IHandlerShell>::Install(&services);
        ServiceSlot<IHandlerInterface>::Install(&services);
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(1, u"~1_A~ and ~2~ and ~3_C~ ~");
        table->SetString(2, u"plain");
        CreateLanguageSettings()->SetTableLoader([table](uint32_t) -> LanguageSettings::TablePtr
                                                 { return table; });
        auto* handler = new ChatPacketHandler();
        handler->badWords = {u"a", u"@", u"ab cd"};
        handler->ignoreList[7] = u"Ignored";
        return handler;
    }();
    static TextIdPacketHandler textIds;

    const uint8_t id = kIds[data[0] % sizeof(kIds)];
    switch (id)
    {
    case 0xAE:
        chat->OnSpeech(Message(id, data + 1, size - 1));
        break;
    case 0xB2:
        chat->OnChatCommand(Message(id, data + 1, size - 1));
        break;
    case 0xF9:
        chat->OnGlobalChat(Message(id, data + 1, size - 1));
        if (chat->gchatJids.size() > ChatPacketHandler::kMaxRoster ||
            chat->gchatNames.size() != chat->gchatJids.size() ||
            chat->gchatPresence.size() != chat->gchatJids.size())
        {
            __builtin_trap();
        }
        break;
    case 0xC1:
        textIds.HandleLocalizedText(Message(id, data + 1, size - 1));
        break;
    case 0xCC:
        textIds.HandleLocalizedAffixText(Message(id, data + 1, size - 1));
        break;
    default:
    {
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        for (const std::u16string& word : ParseBadWordLines(bytes))
        {
            if (word.empty() || word.size() > kChatListLineChars)
            {
                __builtin_trap();
            }
        }
        for (const auto& entry : ParseIgnoreLines(bytes))
        {
            if (entry.second.empty())
            {
                __builtin_trap();
            }
        }
        break;
    }
    }
    if (chat->GetRecentPlayers().size() > ChatPacketHandler::kMaxRecentPlayers)
    {
        __builtin_trap();
    }
    return 0;
}
