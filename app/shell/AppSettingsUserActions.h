// The settings' view of the user actions: the current target they drop when the targeting
// option changes and the overhead names they refresh. Hotbars, macros and the rest answer as
// absent until their owners add them here.
#pragma once

void InstallAppSettingsUserActions();
void RemoveAppSettingsUserActions();
