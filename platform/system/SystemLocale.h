// The system's locale as a Windows-style locale identifier (primary language in the low byte,
// sublanguage above it), taken from the POSIX locale environment: LC_ALL, then LC_MESSAGES,
// then LANG, the first that is set and not empty.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat
{

// The identifier of the environment's locale; 0 when the locale names no known language.
uint32_t GetSystemDefaultLocaleId();
// The identifier of one POSIX locale name such as "ja_JP.UTF-8" or "zh_TW"; "C" and "POSIX"
// count as US English; 0 for an unknown language.
uint32_t LocaleNameToLocaleId(std::string_view name);

} // namespace plat
