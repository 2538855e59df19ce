// The settings' view of the user actions: the current target they drop when the targeting
// option changes, the overhead names they refresh, the macro list they load, save, search for a
// key binding and fill from the legacy macro file, and the character's hotbars. The rest answers
// as absent until its owner adds it here.
#pragma once

void InstallAppSettingsUserActions();
void RemoveAppSettingsUserActions();
