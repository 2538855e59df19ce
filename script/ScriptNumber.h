// Script numbers (Lua's doubles) as the program's integers. Converting a double whose whole part
// does not fit the integer is undefined behaviour, and a script may pass anything: NaN, the
// infinities, 1e30. Every binding that turns a script number into an integer goes through one of
// these, so that each such number has one defined answer:
// - ScriptNumberTo: the number's whole part when it fits, nothing otherwise (the call refuses);
// - ScriptNumberClamped: the whole part held to the integer's range, NaN as 0 (the call goes on
//   with the nearest value it can represent);
// - ScriptNumberBits: a 32-bit value that scripts pass signed or unsigned alike (object ids, hues,
//   masks): whole parts from -2^31 to 2^32 - 1 give their low 32 bits, so -1 and 4294967295 are
//   the same; anything else gives nothing;
// - ScriptNumberLowBits: the low bits of any whole part that fits 64 bits.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace script_number_detail
{
// 2^digits exactly: the first whole number past an integer type's largest value.
template <std::integral Int> constexpr double PastLargest()
{
    double value = 1.0;
    for (int i = 0; i < std::numeric_limits<Int>::digits; ++i)
        value *= 2.0;
    return value;
}

template <std::integral Int> constexpr double Smallest()
{
    return std::numeric_limits<Int>::is_signed ? -PastLargest<Int>() : 0.0;
}
} // namespace script_number_detail

template <std::integral Int> std::optional<Int> ScriptNumberTo(double value)
{
    const double whole = std::trunc(value);
    // False for NaN as well.
    if (!(whole >= script_number_detail::Smallest<Int>() && whole < script_number_detail::PastLargest<Int>()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

template <std::integral Int> Int ScriptNumberClamped(double value)
{
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole < script_number_detail::Smallest<Int>())
        return std::numeric_limits<Int>::min();
    if (whole >= script_number_detail::PastLargest<Int>())
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(whole);
}

// The low bits of the whole part, for numbers scripts pass as bit patterns of any width (2^32 + 2
// is 2); a number beyond 64 bits gives nothing.
template <std::unsigned_integral UInt> std::optional<UInt> ScriptNumberLowBits(double value)
{
    const std::optional<int64_t> whole = ScriptNumberTo<int64_t>(value);
    if (!whole)
        return std::nullopt;
    return static_cast<UInt>(static_cast<uint64_t>(*whole));
}

inline std::optional<uint32_t> ScriptNumberBits(double value)
{
    const double whole = std::trunc(value);
    if (!(whole >= -2147483648.0 && whole < 4294967296.0))
        return std::nullopt;
    return static_cast<uint32_t>(static_cast<int64_t>(whole));
}

struct lua_State;

// The integer argument at the stack index of a native function, for luaL_checkinteger and
// luaL_optinteger, which convert with a plain cast; clamped as above. Raises Lua's argument error
// when the value is no number.
int64_t ScriptIntegerArgument(lua_State* state, int index);
int64_t ScriptIntegerArgument(lua_State* state, int index, int64_t fallback);
