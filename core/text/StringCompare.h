// Comparison and search over narrow and UTF-16 strings. Case is folded for ASCII letters only,
// as the C runtime does in the "C" locale; nothing here allocates.
#pragma once

#include <cstddef>

// ASCII letters to lower case; every other byte as it is (no locale).
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The wide white-space test used by trimming and whole-word search (Unicode space separators,
// tab to carriage return, next line), independent of the process locale.
bool IsWideSpace(char16_t unit);

// -1, 0 or 1 by unsigned byte order.
int StrCompare(const char* a, const char* b);
// Negative, 0 or positive, ignoring ASCII case.
int StrICompare(const char* a, const char* b);
bool StrEquals(const char* a, const char* b);
bool StrIEquals(const char* a, const char* b);
// False for a count of 0, unlike StrNIEquals.
bool StrNEquals(const char* a, const char* b, size_t count);
bool StrNIEquals(const char* a, const char* b, size_t count);
// False for an empty prefix, unlike WStrIStartsWith.
bool StrStartsWith(const char* text, const char* prefix);
bool StrIStartsWith(const char* text, const char* prefix);
bool WStrEquals(const char16_t* a, const char16_t* b);
bool WStrIEquals(const char16_t* a, const char16_t* b);
bool WStrNEquals(const char16_t* a, const char16_t* b, size_t count);
bool WStrNIEquals(const char16_t* a, const char16_t* b, size_t count);
bool WStrIStartsWith(const char16_t* text, const char16_t* prefix);

const char* StrChr(const char* text, char c);
const char16_t* WStrChr(const char16_t* text, char16_t c);
const char* StrStr(const char* text, const char* word);
const char16_t* WStrStr(const char16_t* text, const char16_t* word);
// First position where the word starts ignoring case; null for an empty word.
const char* StrIFind(const char* text, const char* word);
// As StrIFind; an empty word matches at the first unit of a non-empty text.
const char16_t* WStrIFind(const char16_t* text, const char16_t* word);
// First occurrence of word standing as a whole word (white space or the text's ends around it).
const char16_t* FindWholeWord(const char16_t* text, const char16_t* word);
