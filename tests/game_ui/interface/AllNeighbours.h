// One stand-in serving the interface as all six of its neighbours, and one test shell serving it
// as all four parts of the shell, as most interface tests want.
#pragma once

#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/StandInNeighbours.h"
#include "tests/support/ScopedServices.h"

inline qm_interface::InterfaceNeighbours AllNeighbours(qm_interface::StandInNeighbours& standIn)
{
    return {.userActions = &standIn,
            .gumps = &standIn,
            .gameSystems = &standIn,
            .world = &standIn,
            .parts = &standIn,
            .input = &standIn};
}

// A test shell derives from all four and is installed as all four for a scope.
class AllShellServices : public qm_interface::IInterfaceApplication,
                         public qm_interface::IInterfaceSettings,
                         public qm_interface::IInterfaceInputDevices,
                         public qm_interface::IInterfaceCursor
{
};
using ScopedShell = ScopedServices<qm_interface::IInterfaceApplication, qm_interface::IInterfaceSettings,
                                   qm_interface::IInterfaceInputDevices, qm_interface::IInterfaceCursor>;
