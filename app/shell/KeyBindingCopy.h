// The key binding records of the layers below (the hotbar's, the macros') have the settings'
// binding layout under their own names (the macros' without the input index); a field-by-field
// copy moves one into the other.
#pragma once

#include "app/input/KeyBindingText.h"
#include "app/settings/UserSettings.h"

#include <algorithm>
#include <iterator>

template <typename To, typename From> To CopyKeyBinding(const From& from)
{
    static_assert(std::size(From{}.keys) == std::size(To{}.keys));
    To to;
    if constexpr (requires {
                      from.index;
                      to.index;
                  })
        to.index = from.index;
    to.device = from.device;
    to.keyCount = from.keyCount;
    std::copy(std::begin(from.keys), std::end(from.keys), std::begin(to.keys));
    return to;
}

// The input layer's texts of such a record, and a text parsed into one (a text naming no valid key
// or button gives a binding without keys, which matches no press).
template <typename From> std::u16string KeyBindingTextOf(const From& binding)
{
    return input::KeyBindingToText(CopyKeyBinding<KeyBinding>(binding));
}

template <typename To> To ParseKeyBindingTextAs(std::string_view text)
{
    KeyBinding parsed;
    input::ParseKeyBindingText(text, parsed);
    return CopyKeyBinding<To>(parsed);
}
