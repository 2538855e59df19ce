// The installed neighbours of the interface, the shell, and the counting stand-ins.
#include "game_ui/interface/InterfaceNeighbours.h"

#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/StandInNeighbours.h"
#include "world/objects/ObjectServices.h"

#include <chrono>
#include <ctime>

namespace qm_interface
{
namespace
{
InterfaceNeighbours g_neighbours;
IInterfaceShell* g_shell = nullptr;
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

IInterfaceInputNeighbours& GetInterfaceInputNeighbours()
{
    return g_neighbours.input ? *g_neighbours.input : GetStandInNeighbours();
}

double IInterfaceShell::GetTimeSeconds()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void IInterfaceShell::WriteInfoLine(const std::string& line)
{
    WorldDebugPrintf("%s", line.c_str());
}

uint32_t IInterfaceShell::GetWallSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

void SetInterfaceShell(IInterfaceShell* shell)
{
    g_shell = shell;
}

IInterfaceShell& GetInterfaceShell()
{
    static IInterfaceShell quiet;
    return g_shell ? *g_shell : quiet;
}
} // namespace qm_interface
