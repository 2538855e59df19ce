// Where a window's sound scripts go: a window raising one of the twelve sound events hands the
// script it holds for that event to the installed service, which the audio installs (ServiceSlot);
// until then nothing is heard.
#pragma once

#include "core/static/ServiceSlot.h"

#include <string>

namespace CorvUi
{

class IWindowSounds
{
public:
    virtual ~IWindowSounds() = default;
    virtual void PlaySoundScript(const std::string& /*script*/) {}
};

} // namespace CorvUi
