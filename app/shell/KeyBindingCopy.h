// The key binding records of the layers below (the hotbar's, the macros') have the settings'
// binding layout under their own names (the macros' without the input index); a field-by-field
// copy moves one into the other.
#pragma once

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
