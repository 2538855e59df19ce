// In-place editing of narrow and UTF-16 strings: trimming, line-feed handling and ASCII case.
// Blank means exactly space and tab; white space means IsWideSpace.
#pragma once

#include <cstddef>
#include <string>

// Removes leading and trailing blanks and moves the rest to the buffer's start.
void TrimString(char* text);
// The same with white space; returns text.
char16_t* TrimWString(char16_t* text);
// Removes blanks from the requested ends of a growable string.
void TrimWStringInPlace(std::u16string& text, bool trimLeading, bool trimTrailing);
// Advances *text past leading blanks and cuts trailing blanks with a terminator.
void TrimWPointer(char16_t** text, bool trimLeading, bool trimTrailing);

// Removes trailing line feeds, but never the first character.
void StripTrailingNewlines(char* text);
void StripTrailingNewlinesW(char16_t* text);
// Strips trailing line feeds, then turns every other line feed into a space.
void FlattenLines(char* text);
void FlattenLinesW(char16_t* text);

// ASCII case conversion within size elements; 0, or 22 (and an emptied string) when no
// terminator lies within size.
int SafeStrLower(char* text, size_t size);
int SafeStrUpper(char* text, size_t size);
int SafeWcsLower(char16_t* text, size_t size);
int SafeWcsUpper(char16_t* text, size_t size);

// Upper-cases (ASCII and Latin-1 letters) the first character and every one after a space, '-',
// line feed, '[' or '>', up to the first 0 character or the string's end.
void CapitalizeWords(std::u16string& text);
