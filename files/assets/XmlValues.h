// Small XML value helpers shared by the asset map, the loader configuration and the settings
// readers: attribute text, whole-text number and boolean parsing, and element text as UTF-16.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

// False when the attribute is absent; otherwise its text is copied out.
bool XmlGetStringAttribute(const TiXmlElement* element, const char* name, std::string& out);

// The runtime library's conversion rules for the base (leading white space and a sign allowed,
// "0x" for hexadecimal), with 32-bit results clamped as a 32-bit long clamps; each succeeds
// only when a digit was read and the conversion stopped at the end of the text. On failure
// the value is left as it was.
bool ParseUInt32Text(const char* text, uint32_t& value);
bool ParseHexUInt32Text(const char* text, uint32_t& value);
bool ParseUInt64Text(const char* text, uint64_t& value);
bool ParseInt32Text(const char* text, int32_t& value);
// "true", "yes", "1" and "false", "no", "0" in any letter case; other text fails.
bool ParseBoolText(const char* text, bool& value);

// Longest element text, in UTF-8 bytes, that the text helpers write and read back.
constexpr size_t kXmlElementTextMaxBytes = 255;
// The first text child that the writer could have written (at most 255 UTF-8 bytes), as UTF-16.
bool XmlGetElementTextW(const TiXmlElement* element, std::u16string& out);
// Replaces every text child with one holding the text in UTF-8, cut to 255 bytes on a
// character boundary.
bool XmlSetElementTextW(TiXmlElement* element, const std::u16string& text);
