// Display, short and parsed forms of key bindings, through the input devices' key names.
#include "app/input/KeyBindingText.h"

#include "app/input/InputDevice.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/input/KeyNames.h"
#include "core/text/StringCompare.h"
#include "core/text/TextConvert.h"

#include <cstdio>

namespace input
{
namespace
{
constexpr size_t kParseBufferBytes = 255;
constexpr size_t kMouseNumberOffset = 6;
constexpr const char kNumPadPlusName[] = "Num Pad: +";

// The name the input system gives; before the devices exist, the keyboard's own table.
std::u16string NameOfKey(uint32_t device, uint16_t code)
{
    if (!GetInputDevices().empty() || device != KeyBinding::kKeyboard)
    {
        return GetInputButtonName(static_cast<int32_t>(device), code);
    }
    for (const KeyName& entry : GetKeyNameTable())
    {
        if (entry.code == code)
        {
            return entry.name;
        }
    }
    return {};
}

// The code of a keyboard key name, by the first input device (the keyboard); 0 when unknown.
uint16_t KeyCode(const std::u16string& name)
{
    const auto& devices = GetInputDevices();
    if (!devices.empty())
    {
        return devices.front()->GetButtonByName(name);
    }
    for (const KeyName& entry : GetKeyNameTable())
    {
        if (name == entry.name)
        {
            return entry.code;
        }
    }
    return 0;
}

std::string_view Trim(std::string_view text)
{
    const auto isSpace = [](char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

void AppendKey(std::string_view piece, KeyBinding& binding)
{
    const std::string_view name = Trim(piece);
    if (name.empty() || binding.keyCount >= KeyBinding::kMaxKeys)
    {
        return;
    }
    const uint16_t code = KeyCode(Utf8ToUtf16String(name));
    if (code != 0)
    {
        binding.keys[binding.keyCount++] = code;
    }
}
} // namespace

std::u16string KeyBindingToText(const KeyBinding& binding)
{
    std::u16string text;
    if (binding.device == KeyBinding::kMouse)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "Mouse %u", static_cast<unsigned>(binding.keys[0]) + 1u);
        text = Utf8ToUtf16String(buffer);
    }
    else if (binding.device == KeyBinding::kKeyboard)
    {
        const uint8_t count =
            binding.keyCount <= KeyBinding::kMaxKeys ? binding.keyCount : KeyBinding::kMaxKeys;
        for (uint8_t i = 0; i < count; ++i)
        {
            if (i > 0)
            {
                text += u'+';
            }
            text += NameOfKey(binding.device, binding.keys[i]);
        }
    }
    if (text.size() > kKeyBindingTextMax)
    {
        text.resize(kKeyBindingTextMax);
    }
    return text;
}

std::u16string KeyBindingToShortText(const KeyBinding& binding)
{
    if (binding.device == KeyBinding::kMouse)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "M%u", static_cast<unsigned>(binding.keys[0]) + 1u);
        return Utf8ToUtf16String(buffer);
    }
    if (binding.device == KeyBinding::kKeyboard && binding.keyCount > 0 &&
        binding.keyCount <= KeyBinding::kMaxKeys)
    {
        return NameOfKey(binding.device, binding.keys[binding.keyCount - 1]);
    }
    return {};
}

bool ParseKeyBindingText(std::string_view text, KeyBinding& binding)
{
    text = text.substr(0, std::min(text.find('\0'), kParseBufferBytes));
    if (text.find("Mouse") != std::string_view::npos)
    {
        // The button number is read inside the text only, and only 1 to 5 name a button.
        binding.keyCount = 0;
        unsigned number = 0;
        size_t digits = 0;
        for (size_t i = kMouseNumberOffset; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3;
             ++i)
        {
            number = number * 10 + static_cast<unsigned>(text[i] - '0');
            ++digits;
        }
        if (digits == 0 || number < 1 || number > 5)
        {
            binding.device = KeyBinding::kKeyboard;
            return false;
        }
        binding.device = KeyBinding::kMouse;
        binding.keyCount = 1;
        binding.keys[0] = static_cast<uint16_t>(number - 1);
        return true;
    }

    binding.device = KeyBinding::kKeyboard;
    binding.keyCount = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '+')
        {
            continue;
        }
        const std::string_view rest = text.substr(start);
        if (rest.size() == sizeof(kNumPadPlusName) - 1 &&
            StrNIEquals(rest.data(), kNumPadPlusName, rest.size()))
        {
            continue;
        }
        AppendKey(text.substr(start, i - start), binding);
        start = i + 1;
    }
    AppendKey(text.substr(start), binding);
    return true;
}

bool KeyBindingsEqual(const KeyBinding& a, const KeyBinding& b)
{
    if (a.device != b.device || a.keyCount != b.keyCount)
    {
        return false;
    }
    const uint8_t count = a.keyCount <= KeyBinding::kMaxKeys ? a.keyCount : KeyBinding::kMaxKeys;
    for (uint8_t i = 0; i < count; ++i)
    {
        if (a.keys[i] != b.keys[i])
        {
            return false;
        }
    }
    return true;
}

std::string NarrowToLowBytes(std::u16string_view text, size_t maxChars)
{
    std::string narrow;
    for (char16_t unit : text)
    {
        if (unit == 0 || narrow.size() >= maxChars)
        {
            break;
        }
        narrow += static_cast<char>(unit & 0xFF);
    }
    return narrow;
}

} // namespace input
