// The settings' view of the user actions: the current target they drop when the targeting
// option changes, the overhead names they refresh and the character's hotbars. Macros and the
// rest answer as absent until their owners add them here.
#pragma once

void InstallAppSettingsUserActions();
void RemoveAppSettingsUserActions();
