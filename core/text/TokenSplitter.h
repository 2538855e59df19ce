// Splits UTF-16 text into tokens at units a predicate calls separators; with grouping, a token
// enclosed in '"' may hold separators.
#pragma once

#include <string>

using IsSeparatorFn = bool (*)(char16_t unit);

// The end of the first token (the separator after it, or the terminator), with the token's
// start in *outStart when given; null when the text holds only separators.
const char16_t* FindTokenEnd(const char16_t** outStart, const char16_t* text, IsSeparatorFn isSeparator,
                             bool grouping);
// The first token, without its enclosing '"' when it is a grouped token.
std::u16string GetToken(const std::u16string& source, IsSeparatorFn isSeparator, bool grouping);
// As GetToken, and removes everything up to the token's end and the one separator after it.
std::u16string PopToken(std::u16string& source, IsSeparatorFn isSeparator, bool grouping);
int CountTokens(const char16_t* text, IsSeparatorFn isSeparator, bool grouping);
