// The application's defaults the interface falls back on while no shell is installed: the
// process's own clocks and the world's debug log.
#include "game_ui/interface/InterfaceShell.h"

#include "world/objects/ObjectServices.h"

#include <chrono>
#include <ctime>

namespace qm_interface
{
double IInterfaceApplication::GetTimeSeconds()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void IInterfaceApplication::WriteInfoLine(const std::string& line)
{
    WorldDebugPrintf("%s", line.c_str());
}

uint32_t IInterfaceApplication::GetWallSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}
} // namespace qm_interface
