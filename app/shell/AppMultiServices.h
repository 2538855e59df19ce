// The shell's side of the multis: the multi manager behind the world objects, the shard-change
// event and the cache folder, and the housing access (no housing system yet).
#pragma once

void InstallAppMultiServices();
void RemoveAppMultiServices();
