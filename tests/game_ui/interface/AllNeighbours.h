// One recorder serving the interface as all its neighbours (the life cycle's five and the input
// routing's ten), and one test shell serving it as all four parts of the shell, as most interface
// tests want.
#pragma once

#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/game_ui/RecordingNeighbours.h"

// The recorder installed as every one of the life cycle's neighbours for a scope.
using ScopedLifeNeighbours =
    ScopedServices<qm_interface::IInterfaceUserActions, qm_interface::IInterfaceGumps,
                   qm_interface::IInterfaceGameSystems, qm_interface::IInterfaceWorld,
                   qm_interface::IInterfaceParts>;

// The recorder installed as every one of the input routing's neighbours for a scope.
using ScopedInputNeighbours =
    ScopedServices<qm_interface::IInterfaceInputHotbar, qm_interface::IInterfaceInputTargeting,
                   qm_interface::IInterfaceInputUserActions, qm_interface::IInterfaceInputDragSlot,
                   qm_interface::IInterfaceInputHousing, qm_interface::IInterfaceInputParty,
                   qm_interface::IInterfaceInputGlobalChat, qm_interface::IInterfaceInputAudio,
                   qm_interface::IInterfaceInputGumps, qm_interface::IInterfaceInputChat>;

// A test shell derives from all four and is installed as all four for a scope.
class AllShellServices : public qm_interface::IInterfaceApplication,
                         public qm_interface::IInterfaceSettings,
                         public qm_interface::IInterfaceInputDevices,
                         public qm_interface::IInterfaceCursor
{
};
using ScopedShell = ScopedServices<qm_interface::IInterfaceApplication, qm_interface::IInterfaceSettings,
                                   qm_interface::IInterfaceInputDevices, qm_interface::IInterfaceCursor>;
