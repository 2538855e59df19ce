// SDL-backed clipboard text and the switch that lets tests install their own.
#include "platform/Clipboard.h"

#include <SDL.h>

#include <atomic>

namespace
{
class SdlClipboard final : public IClipboard
{
public:
    bool HasText() override { return SDL_HasClipboardText() == SDL_TRUE; }

    bool GetText(std::string& utf8) override
    {
        utf8.clear();
        if (!HasText())
            return false;
        char* text = SDL_GetClipboardText();
        if (!text)
            return false;
        utf8 = text;
        SDL_free(text);
        return true;
    }

    bool SetText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
};

SdlClipboard g_sdlClipboard;
std::atomic<IClipboard*> g_clipboard{nullptr};
} // namespace

IClipboard& GetClipboard()
{
    IClipboard* installed = g_clipboard.load(std::memory_order_acquire);
    return installed ? *installed : g_sdlClipboard;
}

void SetClipboard(IClipboard* clipboard)
{
    g_clipboard.store(clipboard, std::memory_order_release);
}
