// The war music and the music that played before it, which war mode starts and brings back: the
// audio's to give (the shell installs it); nothing plays while the slot is empty. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

namespace qm_actions
{
class ICombatMusic
{
public:
    virtual ~ICombatMusic() = default;
    virtual void StartWarMusic() {}
    virtual void RestoreMusic() {}
};
} // namespace qm_actions
