// The ordered list of window hooks: functions that see every message of the main window before
// its own handling and can take a message by setting their handled flag.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstddef>
#include <list>

using WindowHook = void (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                            LResult* result, uint8_t* handled);

class WindowHookList
{
public:
    // Appends the hook; the same hook may stand in the list more than once.
    void Add(WindowHook hook);
    // Removes every entry equal to the hook.
    void Remove(WindowHook hook);
    // Calls the hooks in order, each with its handled flag cleared; stops at the first that
    // sets it and returns true with the result that hook wrote.
    bool Call(WindowHandle window, uint32_t message, WParam wParam, LParam lParam, LResult& result) const;
    size_t GetCount() const { return m_hooks.size(); }
    void Clear() { m_hooks.clear(); }

private:
    std::list<WindowHook> m_hooks;
};
