// SDL-backed clipboard text, the clipboard every caller uses until a test installs its own.
#include "platform/Clipboard.h"

#include <SDL.h>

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
} // namespace

template <> IClipboard& DefaultService<IClipboard>()
{
    static SdlClipboard clipboard;
    return clipboard;
}
