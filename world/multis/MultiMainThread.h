// Work that the multi-builder thread hands to the main thread: network sends, housing calls and
// the last release of world objects. On the main thread (or while no thread manager exists) a
// command runs at once, after whatever was queued before it.
#pragma once

#include <functional>

void PostMultiCommandToMainThread(std::function<void()> command);
// Runs every queued command, on the main thread; the object manager's frame step calls it.
void RunMultiMainThreadCommands();
// Drops queued commands without running them (the object manager's shutdown).
void DiscardMultiMainThreadCommands();
