// Text input over SDL: switching it on and off, the input method's window and the open composition.
#include "platform/input/TextInput.h"

#include <SDL.h>

namespace plat
{
namespace
{
TextComposition& Composition()
{
    static TextComposition composition;
    return composition;
}

// Appends one code point as UTF-16.
void AppendCodePoint(std::u16string& out, uint32_t code)
{
    if (code >= 0x10000)
    {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
    else
    {
        out.push_back(static_cast<char16_t>(code));
    }
}
} // namespace

void StartTextInput()
{
    SDL_StartTextInput();
}

void StopTextInput()
{
    SDL_StopTextInput();
    Composition() = TextComposition{};
}

bool IsTextInputActive()
{
    return SDL_IsTextInputActive() == SDL_TRUE;
}

void SetTextInputRect(int x, int y, int width, int height)
{
    SDL_Rect rect{x, y, width, height};
    SDL_SetTextInputRect(&rect);
}

const TextComposition& GetTextComposition()
{
    return Composition();
}

const TextComposition& SetTextComposition(std::string_view utf8, int32_t cursorCharacters)
{
    TextComposition& composition = Composition();
    composition = TextComposition{};
    int32_t characters = 0;
    size_t i = 0;
    while (i < utf8.size())
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        uint32_t code = 0xFFFD;
        size_t extra = 0;
        if (lead < 0x80)
            code = lead;
        else if ((lead & 0xE0) == 0xC0)
        {
            code = lead & 0x1F;
            extra = 1;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            code = lead & 0x0F;
            extra = 2;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            code = lead & 0x07;
            extra = 3;
        }
        ++i;
        bool ok = lead < 0x80 || extra > 0;
        for (size_t k = 0; ok && k < extra; ++k, ++i)
        {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (characters == cursorCharacters)
            composition.cursor = static_cast<int32_t>(composition.text.size());
        AppendCodePoint(composition.text, code);
        ++characters;
    }
    if (cursorCharacters >= characters)
        composition.cursor = static_cast<int32_t>(composition.text.size());
    return composition;
}
} // namespace plat
