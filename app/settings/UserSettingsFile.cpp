// Reading and writing "UserSettings.xml" through TinyXML, one reader and one writer per section.
#include "app/settings/UserSettingsFile.h"

#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsFieldText.h"
#include "app/settings/SettingsSchema.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsValueText.h"
#include "app/settings/SettingsXmlFile.h"
#include "app/settings/UserSettings.h"
#include "core/text/CLocale.h"
#include "core/text/StringCompare.h"
#include "files/assets/XmlValues.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace
{
// Waypoint types are 16-bit; there are three map modes, with room to spare.
constexpr uint32_t kMaxWaypointType = 0xFFFF;
constexpr uint32_t kMaxWaypointMode = 15;

constexpr const char* kLanguageNames[] = {
    "English",
    "Japanese",
    "Korean",
    "France",
    "German",
    "Spanish",
    "Simplified Chinese",
    "Traditional Chinese",
};

bool UserNameIs(const TiXmlElement& element, const char* name)
{
    return StrIEquals(element.Value(), name);
}

// Reading -------------------------------------------------------------------------------------

// The attribute named by the field's partner is present and reads within the limits.
bool PartnerAllows(const SettingField& field, const SettingRef& ref, const TiXmlElement& element)
{
    const char* text = element.Attribute(field.partner);
    double number = 0.0;
    std::string words;
    return text != nullptr && ParseSettingText(field, ref, text, number, words) && number >= field.minimum &&
           number <= field.maximum;
}

// One field from its element, which is present.
void ReadField(const SettingField& field, const TiXmlElement& element, UserSettings& settings)
{
    const SettingRef ref = field.ref(settings);
    if (const char* text = element.Attribute(field.attribute))
    {
        double number = 0.0;
        std::string words;
        if (ParseSettingText(field, ref, text, number, words) &&
            (!field.Has(kSettingNeedsPartner) || PartnerAllows(field, ref, element)))
        {
            StoreSettingValue(field, ref, number, words);
        }
    }
    else if (field.Has(kSettingDefaultWhenMissing))
    {
        ref.Set(field.Default());
    }
    if (field.Has(kSettingZeroMeansOne) && ref.GetNumber() == 0.0)
    {
        ref.SetNumber(1.0);
    }
    if (field.Has(kSettingClampWhenElementPresent))
    {
        double number = ref.GetNumber();
        field.ApplyLimits(number);
        ref.SetNumber(number);
    }
}

bool InSection(const SettingField& field, const SettingsSection& section)
{
    return field.section != nullptr && StrEquals(field.section, section.name);
}

void ReadWaypointSection(const TiXmlElement& section)
{
    const char* version = section.Attribute("version");
    if (version == nullptr || !StrEquals(version, "1"))
    {
        return;
    }
    auto& display = GetUserSettings().waypointDisplay;
    for (const TiXmlElement* type = section.FirstChildElement("Type"); type != nullptr;
         type = type->NextSiblingElement("Type"))
    {
        uint32_t typeIndex = 0;
        if (!ParseFullIndex(type->Attribute("type"), kMaxWaypointType, typeIndex))
        {
            continue;
        }
        // A type without modes still counts, so that the list keeps the length it was written with.
        if (display.size() <= typeIndex)
        {
            display.resize(typeIndex + 1);
        }
        for (const TiXmlElement* mode = type->FirstChildElement("Mode"); mode != nullptr;
             mode = mode->NextSiblingElement("Mode"))
        {
            uint32_t modeIndex = 0;
            if (!ParseFullIndex(mode->Attribute("mode"), kMaxWaypointMode, modeIndex))
            {
                continue;
            }
            auto& modes = display[typeIndex];
            if (modes.size() <= modeIndex)
            {
                modes.resize(modeIndex + 1);
            }
            WaypointModeSetting& entry = modes[modeIndex];
            if (const char* icon = mode->Attribute("icon"))
            {
                entry.icon = ParseULongText(icon, 10);
            }
            ParseBoolText(mode->Attribute("toggle"), entry.toggle);
        }
    }
}

// What reading a section sets off beyond its fields.
void FinishSection(const SettingsSection& section, const TiXmlElement& element)
{
    UserSettings& settings = GetUserSettings();
    if (StrEquals(section.name, "Graphics"))
    {
        GraphicsSettings& graphics = settings.graphics;
        if (element.FirstChildElement("Effects") != nullptr)
        {
            GetService<ISettingsShaders>().SelectDeathShader(graphics.useHardwareDeathEffect);
        }
        GetService<ISettingsShell>().AdjustDisplayMode(graphics.fullScreen.width, graphics.fullScreen.height,
                                                       graphics.fullScreen.depth, true);
        GetService<ISettingsShell>().AdjustDisplayMode(graphics.windowed.width, graphics.windowed.height,
                                                       graphics.windowed.depth, false);
    }
    else if (StrEquals(section.name, "Options"))
    {
        GetService<ISettingsShell>().SetLanguage(settings.language.type, settings.language.englishNames);
    }
    else if (StrEquals(section.name, "Waypoint"))
    {
        ReadWaypointSection(element);
    }
}

void ReadSection(const SettingsSection& section, const TiXmlElement& element)
{
    UserSettings& settings = GetUserSettings();
    for (const SettingField& field : GetSettingFields())
    {
        if (InSection(field, section) && field.Has(kSettingResetBySection))
        {
            field.ref(settings).Set(field.Default());
        }
    }
    for (const SettingField& field : GetSettingFields())
    {
        if (!InSection(field, section) || (section.childrenAnyCase && field.element != nullptr))
        {
            continue;
        }
        if (const TiXmlElement* holder = FindSettingElement(element, field.element))
        {
            ReadField(field, *holder, settings);
        }
    }
    if (section.childrenAnyCase)
    {
        for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
        {
            for (const SettingField& field : GetSettingFields())
            {
                if (InSection(field, section) && field.element != nullptr &&
                    UserNameIs(*child, field.element))
                {
                    ReadField(field, *child, settings);
                }
            }
        }
    }
    FinishSection(section, element);
}

// Writing -------------------------------------------------------------------------------------

const char* UserBoolText(bool value)
{
    return value ? "true" : "false";
}

TiXmlElement* UserAddChild(TiXmlNode& parent, const char* name)
{
    return parent.InsertEndChild(TiXmlElement(name))->ToElement();
}

void WriteField(const SettingField& field, TiXmlElement& element, UserSettings& settings)
{
    std::string text;
    if (FormatSettingText(field, field.ref(settings).Get(), text))
    {
        element.SetAttribute(field.attribute, text);
    }
}

void WriteWaypointSection(TiXmlElement& section)
{
    section.SetAttribute("version", "1");
    const auto& display = GetUserSettings().waypointDisplay;
    for (size_t typeIndex = 0; typeIndex < display.size(); ++typeIndex)
    {
        TiXmlElement* type = UserAddChild(section, "Type");
        type->SetAttribute("type", std::to_string(typeIndex));
        for (size_t modeIndex = 0; modeIndex < display[typeIndex].size(); ++modeIndex)
        {
            const WaypointModeSetting& entry = display[typeIndex][modeIndex];
            TiXmlElement* mode = UserAddChild(*type, "Mode");
            mode->SetAttribute("mode", std::to_string(modeIndex));
            mode->SetAttribute("icon", std::to_string(entry.icon));
            mode->SetAttribute("toggle", UserBoolText(entry.toggle));
        }
    }
}

void WriteSection(const SettingsSection& section, TiXmlElement& element)
{
    UserSettings& settings = GetUserSettings();
    for (const SettingField& field : GetSettingFields())
    {
        if (!InSection(field, section) || field.write == SettingWrite::kNone)
        {
            continue;
        }
        WriteField(field, SettingElementToWrite(element, field.element), settings);
    }
    if (StrEquals(section.name, "Waypoint"))
    {
        WriteWaypointSection(element);
    }
}

std::string SettingsFilePath()
{
    const std::string folder = GetService<ISettingsShell>().GetSettingsFolder();
    return folder.empty() ? std::string() : folder + "/" + kUserSettingsFileName;
}

} // namespace

const char* GetLanguageFileName(int languageId)
{
    if (languageId < 1 || languageId > static_cast<int>(std::size(kLanguageNames)))
    {
        return nullptr;
    }
    return kLanguageNames[languageId - 1];
}

int ParseLanguageFileName(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    for (size_t i = 0; i < std::size(kLanguageNames); ++i)
    {
        if (StrIEquals(name, kLanguageNames[i]))
        {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool ReadUserSettingsText(std::string_view text)
{
    TiXmlDocument document;
    if (!ParseSettingsDocument(text, document))
    {
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* version = root->FirstChildElement("Version");
    const char* versionValue = version != nullptr ? version->Attribute("Value") : nullptr;
    if (versionValue == nullptr || !StrEquals(versionValue, kUserSettingsVersion))
    {
        return false;
    }

    UserSettings& settings = GetUserSettings();
    for (const SettingsSection& section : GetSettingsSections())
    {
        if (section.readFirstOnly)
        {
            if (const TiXmlElement* element = root->FirstChildElement(section.name))
            {
                ReadSection(section, *element);
            }
        }
    }
    // Sections in document order, any letter case; one that occurs twice is read twice.
    for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        for (const SettingsSection& section : GetSettingsSections())
        {
            if (!section.readFirstOnly && UserNameIs(*element, section.name))
            {
                ReadSection(section, *element);
            }
        }
    }

    GetService<ISettingsShell>().PostEvent(kUserSettingsUpdatedEvent);
    settings.firstRun = false;
    return true;
}

bool LoadUserSettings()
{
    UserSettings& settings = GetUserSettings();
    ResetSettingsToDefaults(false);
    GetService<ISettingsShell>().SetLanguage(settings.language.type, settings.language.englishNames);

    settings.firstRun = true;
    if (!settings.hasPendingKeyBindings)
    {
        settings.hasPendingKeyBindings = true;
        settings.pendingKeyBindings.clear();
    }

    const std::string path = SettingsFilePath();
    std::string contents;
    if (path.empty())
    {
        return false;
    }
    std::error_code error;
    if (!ReadSettingsFile(path, contents))
    {
        if (std::filesystem::exists(path, error))
        {
            KeepDamagedSettingsFile(path);
        }
        return false;
    }
    if (ReadUserSettingsText(contents))
    {
        return true;
    }
    // A file of another version is passed over quietly; one that does not parse is kept.
    if (!CanParseSettingsText(contents))
    {
        KeepDamagedSettingsFile(path);
    }
    return false;
}

std::string FormatUserSettingsText()
{
    const ScopedCLocale cLocale;
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = UserAddChild(document, "UserSettings");
    UserAddChild(*root, "Version")->SetAttribute("Value", kUserSettingsVersion);
    for (const SettingsSection& section : GetSettingsSections())
    {
        WriteSection(section, *UserAddChild(*root, section.name));
    }

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

bool SaveUserSettings()
{
    if (GetService<ISettingsShell>().GetStartUpFailure() != 0)
    {
        return false;
    }
    const std::string folder = GetService<ISettingsShell>().GetSettingsFolder();
    if (folder.empty())
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return WriteSettingsFile(SettingsFilePath(), FormatUserSettingsText());
}
