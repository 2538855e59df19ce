// The text form of one field of a settings table in a settings file: how an attribute's (or an
// element's) text becomes the field's value and how the value is written, by the row's
// notations. "UserSettings.xml" and the character files share it.
#pragma once

#include "app/settings/SettingsSchema.h"

#include <string>
#include <string_view>

class TiXmlElement;

// The value the file's text gives the field: a number (booleans as 0 or 1) or a text. False when
// the text leaves the field as it is.
bool ParseSettingText(const SettingField& field, const SettingRef& ref, const char* text, double& number,
                      std::string& words);
// Stores a parsed value in the field, within its limits; false when the limits keep the field as
// it is.
bool StoreSettingValue(const SettingField& field, const SettingRef& ref, double number,
                       const std::string& words);
// The text a value is written as; false when nothing is written.
bool FormatSettingText(const SettingField& field, const SettingValue& value, std::string& text);
// The element a row names below a holder ("/" between nested names; null for the holder itself):
// for reading the first child of each name, null when one is missing; for writing the last child
// when it has the name (the rows of one element follow each other), else a new child.
const TiXmlElement* FindSettingElement(const TiXmlElement& holder, const char* path);
TiXmlElement& SettingElementToWrite(TiXmlElement& holder, const char* path);
// One plain folder name, never a path: what a UI folder chosen by a file or a script must be.
bool IsPlainFolderName(std::string_view name);
