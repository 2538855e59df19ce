// The generic gumps behind the handlers', the world's and the interface input's gump services (the
// input's profile request goes out through the gump manager's sender).
#include "game_ui/gumps/GenericGumpServices.h"

#include "core/static/ServiceSlot.h"
#include "game/handlers/GumpReplies.h"
#include "game/handlers/HandlerServices.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/gumps/GenericGumpReply.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "world/objects/WorldStateServices.h"

namespace qm_gumps
{
namespace
{
class GenericGumpHandlerService final : public IHandlerGumps
{
public:
    void CreateGenericGump(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                           uint32_t lineCount, uint32_t serial, uint32_t gumpId, uint32_t x,
                           uint32_t y) override
    {
        GenericGump::Open(x, y, layout, lines, lineCount, serial, gumpId);
    }
    IGenericGumpWindow* FindGenericGump(uint32_t gumpId) override { return FindGenericGumpByGumpId(gumpId); }
    void CloseGenericGumps(uint32_t gumpId) override { CloseGenericGumpsByGumpId(gumpId); }
};

class GenericGumpWorldService final : public IWorldStateGumps
{
public:
    void CloseDisposableGumps() override { qm_gumps::CloseDisposableGumps(); }
};

class GenericGumpInputService final : public qm_interface::IInterfaceInputGumps
{
public:
    void SendGenericGumpReply(uint32_t serial, uint32_t gumpType, uint32_t button,
                              const std::vector<uint32_t>& switches) override
    {
        GumpReply reply;
        InitGumpReply(reply, serial, gumpType, button);
        reply.switchIds = switches;
        SendGumpReply(reply);
    }
    void RequestProfile(uint64_t objectId) override
    {
        SendCharProfileRequest(static_cast<uint32_t>(objectId));
    }
};

GenericGumpHandlerService g_handlerService;
GenericGumpWorldService g_worldService;
GenericGumpInputService g_inputService;

} // namespace

void InstallGenericGumpServices()
{
    ServiceSlot<IHandlerGumps>::Install(&g_handlerService);
    ServiceSlot<IWorldStateGumps>::Install(&g_worldService);
    ServiceSlot<qm_interface::IInterfaceInputGumps>::Install(&g_inputService);
}

void RemoveGenericGumpServices()
{
    ServiceSlot<qm_interface::IInterfaceInputGumps>::Remove(&g_inputService);
    ServiceSlot<IWorldStateGumps>::Remove(&g_worldService);
    ServiceSlot<IHandlerGumps>::Remove(&g_handlerService);
    CloseAllGenericGumps();
}
} // namespace qm_gumps
