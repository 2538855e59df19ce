// The notations of the settings tables' rows: parsing a file's text into a field and formatting a
// field's value for the file.
#include "app/settings/SettingsFieldText.h"

#include "app/settings/SettingsValueText.h"
#include "app/settings/UserSettingsFile.h"
#include "core/text/StringCompare.h"
#include "files/assets/XmlValues.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace
{
// The index of the text among the row's names; -1 for none.
int FindSettingName(const SettingField& field, const char* text, bool anyCase)
{
    for (size_t i = 0; i < field.names.size(); ++i)
    {
        if (anyCase ? StrIEquals(text, field.names[i]) : StrEquals(text, field.names[i]))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string FormatFieldNumber(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Truncated toward zero into 32 bits: beyond them the nearest end, and 0 for what is not a number.
int32_t WholeNumber(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    return static_cast<int32_t>(
        std::clamp(std::trunc(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// At most maxBytes, cut at a UTF-8 character boundary.
std::string CutAtUtf8Boundary(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
    {
        return text;
    }
    size_t length = maxBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    {
        --length;
    }
    return text.substr(0, length);
}
// The names of an element path, one at a time.
template <typename Visit> void ForEachPathName(const char* path, Visit visit)
{
    std::string_view rest(path);
    while (true)
    {
        const size_t slash = rest.find('/');
        if (!visit(std::string(rest.substr(0, slash))) || slash == std::string_view::npos)
        {
            return;
        }
        rest.remove_prefix(slash + 1);
    }
}
} // namespace

const TiXmlElement* FindSettingElement(const TiXmlElement& holder, const char* path)
{
    const TiXmlElement* element = &holder;
    if (path != nullptr)
    {
        ForEachPathName(path,
                        [&element](const std::string& name)
                        {
                            element = element->FirstChildElement(name.c_str());
                            return element != nullptr;
                        });
    }
    return element;
}

TiXmlElement& SettingElementToWrite(TiXmlElement& holder, const char* path)
{
    TiXmlElement* element = &holder;
    if (path != nullptr)
    {
        ForEachPathName(path,
                        [&element](const std::string& name)
                        {
                            TiXmlNode* lastNode = element->LastChild();
                            TiXmlElement* last = lastNode != nullptr ? lastNode->ToElement() : nullptr;
                            element = last != nullptr && StrEquals(last->Value(), name.c_str())
                                          ? last
                                          : element->InsertEndChild(TiXmlElement(name.c_str()))->ToElement();
                            return true;
                        });
    }
    return *element;
}

bool IsPlainFolderName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
    {
        return false;
    }
    return std::none_of(
        name.begin(), name.end(),
        [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

bool ParseSettingText(const SettingField& field, const SettingRef& ref, const char* text, double& number,
                      std::string& words)
{
    switch (field.read)
    {
    case SettingRead::kBoolAttribute:
        number = ParseBoolAttribute(text) ? 1.0 : 0.0;
        return true;
    case SettingRead::kBoolText:
    {
        bool value = ref.GetNumber() != 0.0;
        if (!ParseBoolText(text, value))
        {
            return false;
        }
        number = value ? 1.0 : 0.0;
        return true;
    }
    case SettingRead::kBoolExactTrue:
        number = StrEquals(text, "true") ? 1.0 : 0.0;
        return true;
    case SettingRead::kLong:
        number = ParseLongText(text);
        return true;
    case SettingRead::kLongBits:
        number = static_cast<uint32_t>(ParseLongText(text));
        return true;
    case SettingRead::kULong:
        number = ParseULongText(text, 10);
        return true;
    case SettingRead::kHex:
        number = ParseULongText(text, 16);
        return true;
    case SettingRead::kFloat:
        number = ParseFloatText(text);
        return true;
    case SettingRead::kFullNumber:
        return ParseFullNumber(text, number);
    case SettingRead::kText:
        words = text;
        return true;
    case SettingRead::kFolderName:
        words = text;
        return IsPlainFolderName(text);
    case SettingRead::kLanguageName:
        number = ParseLanguageFileName(text);
        return number != 0.0;
    case SettingRead::kNameExact:
    case SettingRead::kNameAnyCase:
    {
        const int index = FindSettingName(field, text, field.read == SettingRead::kNameAnyCase);
        number = index;
        return index >= 0;
    }
    case SettingRead::kNone:
        break;
    }
    return false;
}

bool StoreSettingValue(const SettingField& field, const SettingRef& ref, double number,
                       const std::string& words)
{
    if (ref.IsText())
    {
        ref.Set(words);
        return true;
    }
    if (!field.ApplyLimits(number))
    {
        return false;
    }
    ref.SetNumber(number);
    return true;
}

bool FormatSettingText(const SettingField& field, const SettingValue& value, std::string& text)
{
    const double number = SettingNumber(value);
    switch (field.write)
    {
    case SettingWrite::kBool:
        text = number != 0.0 ? "true" : "false";
        return true;
    case SettingWrite::kInt32:
    {
        const int32_t signedValue = std::holds_alternative<uint32_t>(value)
                                        ? static_cast<int32_t>(std::get<uint32_t>(value))
                                        : WholeNumber(number);
        text = std::to_string(signedValue);
        return true;
    }
    case SettingWrite::kUInt:
        text = std::to_string(static_cast<uint32_t>(number));
        return true;
    case SettingWrite::kHex:
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(number));
        text = hex;
        return true;
    }
    case SettingWrite::kFixed2:
        text = FormatFieldNumber("%0.2f", number);
        return true;
    case SettingWrite::kFixed4:
        text = FormatFieldNumber("%0.4f", number);
        return true;
    case SettingWrite::kFloat:
        text = FormatFieldNumber("%f", number);
        return true;
    case SettingWrite::kText:
    {
        const std::string& words = std::get<std::string>(value);
        text = field.maximum > 0 ? CutAtUtf8Boundary(words, static_cast<size_t>(field.maximum)) : words;
        return true;
    }
    case SettingWrite::kLanguageName:
        // An unknown id writes no name, so the next start keeps the language it chooses itself.
        if (const char* name = GetLanguageFileName(static_cast<int>(number)))
        {
            text = name;
            return true;
        }
        return false;
    case SettingWrite::kName:
        if (field.names.empty())
        {
            return false;
        }
        text = field.names[std::min<size_t>(static_cast<uint32_t>(number), field.names.size() - 1)];
        return true;
    case SettingWrite::kNone:
        break;
    }
    return false;
}
