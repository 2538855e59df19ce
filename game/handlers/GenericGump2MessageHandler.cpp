// The gump messages of the game server.
#include "game/handlers/GenericGump2MessageHandler.h"

#include "game/handlers/CompressedGump.h"
#include "game/handlers/GGCoreData.h"
#include "game/handlers/GGCoreLayout.h"
#include "game/handlers/GumpReplies.h"
#include "game/handlers/HandlerServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"

namespace
{
constexpr const char* kCloseRetId = "WindowData.CloseGG.RetId";
constexpr const char* kCloseButtonId = "WindowData.CloseGG.ButtonId";
constexpr const char* kVendorSearchWindow = "VendorSearch";

void SetCloseVariable(LuaScriptHost* host, const char* name, uint32_t value)
{
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, name))
    {
        host->SetNumber(path, value);
    }
}

void PublishGGCoreRecord(const CompressedGumpRecord& record)
{
    GGCoreLayout layout;
    if (record.layoutLength != 0)
    {
        std::vector<uint8_t> inflated;
        if (record.layout.size() > 4)
        {
            InflateGumpBlock(record.layout, inflated);
        }
        ParseGGCoreLayout(inflated, layout);
    }
    std::vector<std::u16string> lines;
    if (record.lineCount != 0)
    {
        std::vector<uint8_t> text;
        if (record.text.size() >= 5 && InflateGumpBlock(record.text, text))
        {
            DecodeGumpTextLines(text, record.lineCount, lines);
        }
    }
    PublishGGCoreGump(record.gumpId, layout, lines, record.serial);
}

void OpenGenericGumpRecord(const CompressedGumpRecord& record)
{
    std::vector<uint8_t> layout;
    if (record.layout.size() <= 4 || !InflateGumpBlock(record.layout, layout))
    {
        return;
    }
    std::vector<uint8_t> text;
    if (record.text.size() > 4)
    {
        InflateGumpBlock(record.text, text);
    }
    std::vector<std::u16string> lines;
    DecodeGumpTextLines(text, record.lineCount, lines);
    IHandlerGumps* gumps = ServiceSlot<IHandlerGumps>::GetInstalled();
    if (gumps == nullptr)
    {
        return;
    }
    if (IsInPlaceGumpId(record.gumpId))
    {
        if (IGenericGumpWindow* open = gumps->FindGenericGump(record.gumpId))
        {
            open->Update(layout, lines, record.lineCount);
            return;
        }
    }
    gumps->CreateGenericGump(layout, lines, record.lineCount, record.serial, record.gumpId, record.x,
                             record.y);
}

bool WebLinkStartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

bool IsGGCoreGumpId(uint32_t gumpId)
{
    return gumpId == 89 || gumpId == 686 || gumpId == 688 || gumpId == 999011 || gumpId == 999044;
}

bool IsInPlaceGumpId(uint32_t gumpId)
{
    return gumpId == 9232 || gumpId == 9266 || gumpId == 999116 || gumpId == 999117;
}

void GenericGump2MessageHandler::RegisterHandlers(LuaScriptHost* host)
{
    m_host = host;
    RegisterMessageHandler(kCompressedGumpMessageId,
                           MakeClassCallback(this, &GenericGump2MessageHandler::OnCompressedGump));
    RegisterMessageHandler(kOpenWebLinkMessageId,
                           MakeClassCallback(this, &GenericGump2MessageHandler::OnOpenWebLink));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kCloseGumpSubCommand,
                                    MakeClassCallback(this, &GenericGump2MessageHandler::OnCloseGump));
    }
    if (host != nullptr)
    {
        for (const char* name : {kCloseRetId, kCloseButtonId})
        {
            LuaVariablePath path;
            if (host->MakeVariablePath(0, path, name))
            {
                host->RegisterNumber(path, 0, 0.0);
            }
        }
    }
}

void GenericGump2MessageHandler::OnCompressedGump(QMNetMessageReceivePtr message)
{
    CompressedGumpRecord record;
    if (message == nullptr || !ReadCompressedGumpRecord(*message, record))
    {
        return;
    }
    if (IsGGCoreGumpId(record.gumpId))
    {
        PublishGGCoreRecord(record);
    }
    else
    {
        OpenGenericGumpRecord(record);
    }
}

void GenericGump2MessageHandler::OnOpenWebLink(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    std::string url;
    ReadCString(*message, url);
    IHandlerInterface* const gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    IHandlerShell* const shell = ServiceSlot<IHandlerShell>::GetInstalled();
    if (gameInterface == nullptr || shell == nullptr || !IsSafeWebLinkText(url) ||
        !gameInterface->IsAllowedWebLink(url))
    {
        return;
    }
    shell->OpenWebLink(url);
}

void GenericGump2MessageHandler::OnCloseGump(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    uint32_t gumpId = 0;
    uint32_t buttonId = 0;
    message->ReadUInt32(gumpId);
    message->ReadUInt32(buttonId);
    if (IsGGCoreGumpId(gumpId))
    {
        SetCloseVariable(m_host, kCloseRetId, gumpId);
        SetCloseVariable(m_host, kCloseButtonId, buttonId);
        if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
        {
            shell->DispatchEvent(kEventGGClose);
        }
        return;
    }
    if (IHandlerGumps* gumps = ServiceSlot<IHandlerGumps>::GetInstalled())
    {
        gumps->CloseGenericGumps(gumpId);
    }
    IHandlerInterface* const gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    if (gumpId == kVendorSearchGumpId && gameInterface != nullptr)
    {
        gameInterface->DestroyWindowByName(kVendorSearchWindow);
    }
}

bool IsSafeWebLinkText(const std::string& url)
{
    if (url.empty())
    {
        return false;
    }
    for (const char c : url)
    {
        const auto byte = static_cast<uint8_t>(c);
        if (byte <= 0x20 || byte == 0x7F)
        {
            return false;
        }
    }
    return true;
}

bool IsWebLinkOnHostList(const std::string& url, const std::vector<std::string>& hosts)
{
    for (const char* scheme : {"http://", "https://"})
    {
        for (const std::string& host : hosts)
        {
            const std::string base = scheme + host;
            if (!host.empty() && WebLinkStartsWith(url, base) &&
                (url.size() == base.size() || url[base.size()] == '/'))
            {
                return true;
            }
        }
    }
    return false;
}
