// Reading and writing the settings files as whole texts: a bounded read from disk, a parse that
// refuses texts TinyXML could not take safely, and a write that never loses the old file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlDocument;

// A settings file is a few kilobytes; anything near this size is not one. Nothing larger is
// read or written.
constexpr size_t kMaxSettingsFileBytes = size_t{16} << 20;

// False for a missing, unreadable or implausibly large file.
bool ReadSettingsFile(const std::string& path, std::string& contents);
// Reports a settings file that exists but could not be read or parsed, with one error line naming
// it, and keeps a copy of it beside itself with ".bad" appended, so that the next save, which
// writes the defaults over it, loses nothing.
void KeepDamagedSettingsFile(const std::string& path);
// Whether the text parses as a settings document at all (whatever its version or content).
bool CanParseSettingsText(std::string_view text);
// Parses the text up to its first 0. False on a parse error, a missing root element or nesting
// too deep to parse.
bool ParseSettingsDocument(std::string_view text, TiXmlDocument& document);
// Written beside the file and moved over it. False (the old file kept) when it could not be
// written or is larger than a settings file may be.
bool WriteSettingsFile(const std::string& path, const std::string& text);
// The document as text, with the settings files' indentation.
std::string PrintSettingsDocument(const TiXmlDocument& document);
