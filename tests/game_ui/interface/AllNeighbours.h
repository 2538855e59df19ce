// One stand-in serving the interface as all six of its neighbours, as most interface tests want.
#pragma once

#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/StandInNeighbours.h"

inline qm_interface::InterfaceNeighbours AllNeighbours(qm_interface::StandInNeighbours& standIn)
{
    return {.userActions = &standIn,
            .gumps = &standIn,
            .gameSystems = &standIn,
            .world = &standIn,
            .parts = &standIn,
            .input = &standIn};
}
