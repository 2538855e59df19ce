// The generic gump windows' stand-in.
#include "game_ui/gumps/StandInGenericGumps.h"

#include <algorithm>

namespace qm_gumps
{

void StandInGenericGump::Update(const std::vector<uint8_t>& newLayout,
                                const std::vector<std::u16string>& newLines, uint32_t newLineCount)
{
    layout = newLayout;
    lines = newLines;
    lineCount = newLineCount;
    ++updates;
}

void StandInGenericGumps::CreateGenericGump(const std::vector<uint8_t>& layout,
                                            const std::vector<std::u16string>& lines, uint32_t lineCount,
                                            uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y)
{
    auto gump = std::make_unique<StandInGenericGump>();
    gump->layout = layout;
    gump->lines = lines;
    gump->lineCount = lineCount;
    gump->serial = serial;
    gump->gumpId = gumpId;
    gump->x = x;
    gump->y = y;
    m_open.push_back(std::move(gump));
}

IGenericGumpWindow* StandInGenericGumps::FindGenericGump(uint32_t gumpId)
{
    const auto found = std::find_if(m_open.begin(), m_open.end(),
                                    [gumpId](const std::unique_ptr<StandInGenericGump>& gump)
                                    { return gump->gumpId == gumpId; });
    return found != m_open.end() ? found->get() : nullptr;
}

void StandInGenericGumps::CloseGenericGumps(uint32_t gumpId)
{
    std::erase_if(m_open, [gumpId](const std::unique_ptr<StandInGenericGump>& gump)
                  { return gump->gumpId == gumpId; });
}

StandInGenericGumps& GetStandInGenericGumps()
{
    static StandInGenericGumps gumps;
    return gumps;
}

void InstallStandInGenericGumps()
{
    ServiceSlot<IHandlerGumps>::Install(&GetStandInGenericGumps());
}

void RemoveStandInGenericGumps()
{
    if (ServiceSlot<IHandlerGumps>::GetInstalled() == &GetStandInGenericGumps())
    {
        ServiceSlot<IHandlerGumps>::Install(nullptr);
    }
    GetStandInGenericGumps().CloseAll();
}

} // namespace qm_gumps
