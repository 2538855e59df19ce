// The counting stand-ins of the interface's neighbours, which answer while no owner installed its
// own.
#include "game_ui/interface/InterfaceNeighbours.h"

#include "game_ui/interface/StandInNeighbours.h"

namespace qm_interface
{
namespace
{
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
} // namespace qm_interface

template <> qm_interface::IInterfaceUserActions& DefaultService<qm_interface::IInterfaceUserActions>()
{
    return qm_interface::GetStandInNeighbours();
}

template <> qm_interface::IInterfaceGumps& DefaultService<qm_interface::IInterfaceGumps>()
{
    return qm_interface::GetStandInNeighbours();
}

template <> qm_interface::IInterfaceGameSystems& DefaultService<qm_interface::IInterfaceGameSystems>()
{
    return qm_interface::GetStandInNeighbours();
}

template <> qm_interface::IInterfaceWorld& DefaultService<qm_interface::IInterfaceWorld>()
{
    return qm_interface::GetStandInNeighbours();
}

template <> qm_interface::IInterfaceParts& DefaultService<qm_interface::IInterfaceParts>()
{
    return qm_interface::GetStandInNeighbours();
}
