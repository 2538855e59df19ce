// The main-thread queue of the multi family.
#include "world/multis/MultiMainThread.h"

#include "core/threads/ThreadManager.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex g_multiCommandLock;
std::vector<std::function<void()>> g_multiCommands;

bool OnMainThread()
{
    return thread_monitor::ThreadManager::IsMainThreadOrNoManager();
}
} // namespace

void PostMultiCommandToMainThread(std::function<void()> command)
{
    if (!command)
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_multiCommandLock);
        g_multiCommands.push_back(std::move(command));
    }
    if (OnMainThread())
    {
        RunMultiMainThreadCommands();
    }
}

void RunMultiMainThreadCommands()
{
    // Commands may post further commands; each round takes what is queued at its start.
    for (;;)
    {
        std::vector<std::function<void()>> commands;
        {
            std::lock_guard<std::mutex> lock(g_multiCommandLock);
            commands.swap(g_multiCommands);
        }
        if (commands.empty())
        {
            return;
        }
        for (std::function<void()>& command : commands)
        {
            command();
            command = nullptr;
        }
    }
}

void DiscardMultiMainThreadCommands()
{
    std::vector<std::function<void()>> commands;
    {
        std::lock_guard<std::mutex> lock(g_multiCommandLock);
        commands.swap(g_multiCommands);
    }
}
