// Installs the multi manager where the world objects reach multis: the object manager's multi
// and message-handler services, the objects' multi services, and (when no other owner installed
// one) the multi-collection assets. The shell calls these once at start-up and at shutdown.
#pragma once

void InstallMultiManagerServices();
void RemoveMultiManagerServices();
