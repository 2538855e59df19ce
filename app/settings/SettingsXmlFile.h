// Reading and writing the settings files as whole texts: a bounded read from disk, a parse that
// refuses texts TinyXML could not take safely, and a write that never loses the old file.
#pragma once

#include <string>
#include <string_view>

class TiXmlDocument;

// False for a missing, unreadable or implausibly large file.
bool ReadSettingsFile(const std::string& path, std::string& contents);
// Parses the text up to its first 0. False on a parse error, a missing root element or nesting
// too deep to parse.
bool ParseSettingsDocument(std::string_view text, TiXmlDocument& document);
// Written beside the file and moved over it. False when it could not be written.
bool WriteSettingsFile(const std::string& path, const std::string& text);
// The document as text, with the settings files' indentation.
std::string PrintSettingsDocument(const TiXmlDocument& document);
