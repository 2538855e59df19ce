// Window hook list.
#include "app/shell/WindowHookList.h"

#include <vector>

void WindowHookList::Add(WindowHook hook)
{
    if (hook != nullptr)
    {
        m_hooks.push_back(hook);
    }
}

void WindowHookList::Remove(WindowHook hook)
{
    m_hooks.remove(hook);
}

bool WindowHookList::Call(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                          LResult& result) const
{
    // A hook may add or remove hooks while it runs; walk a copy so that the walk stays valid.
    const std::vector<WindowHook> hooks(m_hooks.begin(), m_hooks.end());
    for (WindowHook hook : hooks)
    {
        uint8_t handled = 0;
        LResult hookResult = 0;
        hook(window, message, wParam, lParam, &hookResult, &handled);
        if (handled != 0)
        {
            result = hookResult;
            return true;
        }
    }
    return false;
}
