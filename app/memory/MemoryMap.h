// A diagnostic dump of the process's address space to a text file.
#pragma once

// Writes one line per region; true when the file was written and closed.
bool DumpMemoryMap(const char* fileName);
