// The installed neighbours of the interface and the counting stand-ins.
#include "game_ui/interface/InterfaceNeighbours.h"

#include "game_ui/interface/StandInNeighbours.h"

namespace qm_interface
{
namespace
{
InterfaceNeighbours g_neighbours;
// A call log that nobody reads would grow for the whole run.
constexpr size_t kMaxCallLog = 4096;
} // namespace

int StandInNeighbours::Count(const std::string& operation) const
{
    const auto found = m_counts.find(operation);
    return found == m_counts.end() ? 0 : found->second;
}

void StandInNeighbours::Reset()
{
    m_counts.clear();
    m_log.clear();
}

void StandInNeighbours::Note(const char* operation)
{
    ++m_counts[operation];
    if (m_log.size() < kMaxCallLog)
        m_log.emplace_back(operation);
}

StandInNeighbours& GetStandInNeighbours()
{
    static StandInNeighbours standIns;
    return standIns;
}

void SetInterfaceNeighbours(const InterfaceNeighbours& neighbours)
{
    g_neighbours = neighbours;
}

IInterfaceUserActions& GetInterfaceUserActions()
{
    return g_neighbours.userActions ? *g_neighbours.userActions : GetStandInNeighbours();
}

IInterfaceGumps& GetInterfaceGumps()
{
    return g_neighbours.gumps ? *g_neighbours.gumps : GetStandInNeighbours();
}

IInterfaceGameSystems& GetInterfaceGameSystems()
{
    return g_neighbours.gameSystems ? *g_neighbours.gameSystems : GetStandInNeighbours();
}

IInterfaceWorld& GetInterfaceWorld()
{
    return g_neighbours.world ? *g_neighbours.world : GetStandInNeighbours();
}

IInterfaceParts& GetInterfaceParts()
{
    return g_neighbours.parts ? *g_neighbours.parts : GetStandInNeighbours();
}
} // namespace qm_interface
