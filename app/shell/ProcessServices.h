// The process-wide service objects the shell installs for the subsystems below it, in one ordered
// list: the start-up installs them in that order and the shutdown removes them in reverse.
#pragma once

#include <cstddef>

struct ProcessServiceInstaller
{
    const char* name;
    void (*install)();
    void (*remove)();
};

// The list, in installation order.
const ProcessServiceInstaller* GetProcessServiceInstallers(size_t& count);
void InstallProcessServices();
// Removes what InstallProcessServices installed, last first; harmless when nothing is installed.
void RemoveProcessServices();
