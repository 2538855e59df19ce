// The generic gumps as the layers around them reach them: the message handlers open, update and
// close gumps, the world closes the disposable ones when the player dies, and the interface's
// input sends the virtues gump's reply. Installed by the shell at start and taken away at its end.
#pragma once

namespace qm_gumps
{
void InstallGenericGumpServices();
// Takes the services away and closes every open gump.
void RemoveGenericGumpServices();
} // namespace qm_gumps
