// The design protocol around a built multi: asking the server for a design (0xBF 0x1E, at most
// once a second per multi), comparing versions, and the object manager's handlers of the house
// design (0xD8) and the multi version commands (0xBF 0x1D and 0x1F).
#include "world/multis/MultiDesignMessages.h"

#include "core/threads/Timer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/MessageFieldWriters.h"
#include "net/core/QMCallback.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/MultiRequest.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMulti.h"

namespace
{
constexpr uint32_t kTemplateRequestIntervalMs = 1000;
constexpr uint32_t kLongAgoMs = 60000;
constexpr uint32_t kLongAgoShownMs = 5000;

void SendDesignRequest(uint32_t serial)
{
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    QMNetMessageSendPtr message = CreateGeneralMessage(kDesignRequestSubCommand);
    if (connection == nullptr || message == nullptr)
    {
        return;
    }
    message->WriteUInt32(serial);
    connection->Send(message);
}

class MultiMessageForwarder
{
public:
    void HouseDesign(QMNetMessageReceivePtr message) { HandleHouseDesign(std::move(message)); }
    void MultiVersion(QMNetMessageReceivePtr message) { HandleMultiVersion(std::move(message)); }
    void SubCommand1F(QMNetMessageReceivePtr message) { HandleSubCommand1F(std::move(message)); }
};
MultiMessageForwarder g_multiMessageForwarder;
} // namespace

void QMMultiStatics::RequestTemplate(uint32_t serial, QMMultiStatics& multi)
{
    const uint32_t now = GetTickCount();
    uint32_t last = multi.m_lastTemplateRequestMs.load();
    const uint32_t elapsed = now - last;
    // 0 stands for "never asked", even in a process younger than a second.
    if (last != 0 && elapsed < kTemplateRequestIntervalMs)
    {
        return;
    }
    // Two threads asking at once: only the one that stamps the time sends.
    if (!multi.m_lastTemplateRequestMs.compare_exchange_strong(last, now))
    {
        return;
    }
    const bool longAgo = elapsed >= kLongAgoMs;
    WorldDebugPrintf("MULTI:    Ask server for multi template for %u (previous request was %s%ums ago)\n",
                     serial, longAgo ? ">" : "", longAgo ? kLongAgoShownMs : elapsed);
    // The connection is the main thread's.
    PostMultiCommandToMainThread([serial]() { SendDesignRequest(serial); });
}

void QMMultiStatics::CheckServerVersion(QMMultiStatics& multi, uint32_t serverVersion, uint32_t serial)
{
    const uint32_t version = multi.GetVersion();
    if (version == serverVersion)
    {
        WorldDebugPrintf("MULTI: object %u same version as server\n", serial);
        return;
    }
    WorldDebugPrintf("MULTI: object %u -- client version %u != server version %u\n", serial, version,
                     serverVersion);
    RequestTemplate(serial, multi);
}

void HandleHouseDesign(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    SubmitMultiRequest(new MultiNetworkBuildRequest(*message));
}

void HandleMultiVersion(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    uint32_t serial = 0;
    uint32_t revision = 0;
    message->ReadUInt32(serial);
    message->ReadUInt32(revision);
    WorldDebugPrintf("MULTI: Version sync, object %u\n", serial);
    const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
    if (manager == nullptr)
    {
        return;
    }
    std::shared_ptr<QMMultiStatics> multi = manager->FindMultiForObject(MakeObjectId(serial, 0));
    if (multi == nullptr)
    {
        const QMObjectPtr object = FindWorldObject(MakeObjectId(serial, 0));
        auto component =
            object != nullptr
                ? std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti))
                : nullptr;
        bool ok = true;
        multi = manager->GetOrBuildMulti(component, ok);
    }
    if (multi != nullptr)
    {
        QMMultiStatics::CheckServerVersion(*multi, revision, serial);
    }
}

void HandleSubCommand1F(QMNetMessageReceivePtr) {}

void RegisterMultiMessageHandlers()
{
    RegisterMessageHandler(kHouseDesignMessageId,
                           MakeClassCallback(&g_multiMessageForwarder, &MultiMessageForwarder::HouseDesign));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(
            kMultiVersionSubCommand,
            MakeClassCallback(&g_multiMessageForwarder, &MultiMessageForwarder::MultiVersion));
        dispatcher->RegisterHandler(
            kMultiSubCommand1F,
            MakeClassCallback(&g_multiMessageForwarder, &MultiMessageForwarder::SubCommand1F));
    }
}
