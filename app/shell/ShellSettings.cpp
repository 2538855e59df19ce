// Storage of the shell's display settings.
#include "app/shell/ShellSettings.h"

ShellDisplaySettings& GetShellDisplaySettings()
{
    static ShellDisplaySettings settings;
    return settings;
}
