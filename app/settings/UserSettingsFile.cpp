// Reading and writing "UserSettings.xml" through TinyXML, one reader and one writer per section.
#include "app/settings/UserSettingsFile.h"

#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsValueText.h"
#include "app/settings/SettingsXmlFile.h"
#include "files/assets/XmlValues.h"
#include "app/settings/UserSettings.h"
#include "core/text/CLocale.h"
#include "core/text/StringCompare.h"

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
// Display sizes a window can take; anything else keeps the field.
constexpr int32_t kMaxDisplaySize = 0xFFFF;
// The user name went through a 50-byte buffer.
constexpr size_t kMaxUserNameBytes = 49;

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

bool NameIs(const TiXmlElement& element, const char* name)
{
    return StrIEquals(element.Value(), name);
}

// Reading -------------------------------------------------------------------------------------

void ReadDisplaySize(const TiXmlElement* element, DisplayModeSetting& mode)
{
    const char* width = element != nullptr ? element->Attribute("width") : nullptr;
    const char* height = element != nullptr ? element->Attribute("height") : nullptr;
    if (width == nullptr || height == nullptr)
    {
        return;
    }
    const int32_t w = ParseLongText(width);
    const int32_t h = ParseLongText(height);
    if (w > 0 && h > 0 && w <= kMaxDisplaySize && h <= kMaxDisplaySize)
    {
        mode.width = static_cast<uint32_t>(w);
        mode.height = static_cast<uint32_t>(h);
    }
}

void ReadBoolA(const TiXmlElement* element, const char* name, bool& field)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text != nullptr)
    {
        field = ParseBoolAttribute(text);
    }
}

void ReadBoolT(const TiXmlElement* element, const char* name, bool& field)
{
    if (element != nullptr)
    {
        ParseBoolText(element->Attribute(name), field);
    }
}

void ReadUInt(const TiXmlElement* element, const char* name, uint32_t& field)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text != nullptr)
    {
        field = ParseULongText(text, 10);
    }
}

// A fraction of 0..1 (atof, clamped).
void ReadUnitFloat(const TiXmlElement* element, const char* name, float& field)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text != nullptr)
    {
        field = static_cast<float>(std::clamp(ParseFloatText(text), 0.0, 1.0));
    }
}

void ReadVolume(const TiXmlElement& element, const char* name, VolumeSetting& setting)
{
    ReadBoolA(&element, "enabled", setting.enabled);
    ReadUnitFloat(&element, name, setting.volume);
}

void ReadGraphicsSection(const TiXmlElement& section)
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    ISettingsServices& services = GetSettingsServices();

    const TiXmlElement* mode = section.FirstChildElement("Mode");
    ReadBoolA(mode, "window_frame", graphics.showWindowFrame);
    ReadBoolA(mode, "fullscreen", graphics.useFullScreen);
    ReadDisplaySize(section.FirstChildElement("FullScreen"), graphics.fullScreen);
    ReadDisplaySize(section.FirstChildElement("Windowed"), graphics.windowed);
    ReadBoolA(section.FirstChildElement("Shadows"), "environment", graphics.showShadows);
    ReadBoolA(section.FirstChildElement("VSync"), "enabled", graphics.enableVSync);

    if (const TiXmlElement* viewport = section.FirstChildElement("Viewport"))
    {
        ReadUnitFloat(viewport, "sizex", graphics.viewportSize.x);
        ReadUnitFloat(viewport, "sizey", graphics.viewportSize.y);
        graphics.viewportSize.x = graphics.viewportSize.x == 0.0f ? 1.0f : graphics.viewportSize.x;
        graphics.viewportSize.y = graphics.viewportSize.y == 0.0f ? 1.0f : graphics.viewportSize.y;
        double position = 0.0;
        if (ParseFullNumber(viewport->Attribute("posx"), position))
        {
            graphics.viewportPos.x = static_cast<float>(std::clamp(position, 0.0, 1.0));
        }
        if (ParseFullNumber(viewport->Attribute("posy"), position))
        {
            graphics.viewportPos.y = static_cast<float>(std::clamp(position, 0.0, 1.0));
        }
    }

    if (const TiXmlElement* gamma = section.FirstChildElement("Gamma"))
    {
        double value = 0.0;
        if (ParseFullNumber(gamma->Attribute("Value"), value))
        {
            graphics.gamma = static_cast<float>(std::clamp(value, -1.0, 2.0));
        }
        graphics.gamma = std::clamp(graphics.gamma, 0.0f, 1.0f);
    }

    if (const TiXmlElement* particles = section.FirstChildElement("Particles"))
    {
        if (const char* lod = particles->Attribute("lod"))
        {
            const uint32_t value = ParseULongText(lod, 10);
            graphics.particleLOD = value < 4 ? value : graphics.particleLOD;
        }
        const char* filter = particles->Attribute("filter");
        graphics.particleFilter = filter != nullptr ? ParseULongText(filter, 10) : 3;
    }

    graphics.effectsFilter = 0;
    if (const TiXmlElement* effects = section.FirstChildElement("Effects"))
    {
        if (const char* filter = effects->Attribute("filter"))
        {
            graphics.effectsFilter = ParseULongText(filter, 16);
        }
        ReadBoolT(effects, "hardware_death", graphics.useHardwareDeathEffect);
        services.SelectDeathShader(graphics.useHardwareDeathEffect);
    }

    ReadBoolA(section.FirstChildElement("Art"), "foliage", graphics.displayFoliage);

    if (const TiXmlElement* framerate = section.FirstChildElement("Framerate"))
    {
        if (const char* max = framerate->Attribute("max"))
        {
            // A negative rate has always meant no limit, which 0 says plainly.
            graphics.framerateMax = static_cast<uint32_t>(std::max(ParseLongText(max), 0));
        }
    }

    services.AdjustDisplayMode(graphics.fullScreen.width, graphics.fullScreen.height,
                               graphics.fullScreen.depth, true);
    services.AdjustDisplayMode(graphics.windowed.width, graphics.windowed.height, graphics.windowed.depth,
                               false);
}

void ReadAudioSection(const TiXmlElement& section)
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    ReadVolume(section, "master_volume", graphics.master);
    for (const TiXmlElement* child = section.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (NameIs(*child, "Effects"))
        {
            ReadVolume(*child, "volume", graphics.effects);
        }
        else if (NameIs(*child, "Music"))
        {
            ReadVolume(*child, "volume", graphics.music);
        }
        else if (NameIs(*child, "Footsteps"))
        {
            if (const char* enabled = child->Attribute("enabled"))
            {
                graphics.SetFootstepsEnabled(ParseBoolAttribute(enabled));
            }
        }
    }
}

void ReadOptionsSection(const TiXmlElement& section)
{
    LanguageSetting& language = GetUserSettings().language;
    if (const TiXmlElement* element = section.FirstChildElement("Language"))
    {
        const int id = ParseLanguageFileName(element->Attribute("type"));
        if (id != 0)
        {
            language.type = id;
        }
        if (const char* english = element->Attribute("useEnglishItemNames"))
        {
            language.englishNames = StrEquals(english, "true");
        }
    }
    GetSettingsServices().SetLanguage(language.type, language.englishNames);
}

void ReadLoginSection(const TiXmlElement& section)
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    if (const TiXmlElement* shard = section.FirstChildElement("LastShard"))
    {
        if (const char* selected = shard->Attribute("selected"))
        {
            graphics.lastShardSelected = ParseLongText(selected);
        }
    }
    if (const TiXmlElement* character = section.FirstChildElement("LastCharacter"))
    {
        if (const char* selected = character->Attribute("selected"))
        {
            graphics.lastCharacterSelected = ParseLongText(selected);
        }
    }
    if (const TiXmlElement* user = section.FirstChildElement("LastUserName"))
    {
        const char* selected = user->Attribute("selected");
        graphics.lastUserName = selected != nullptr ? selected : "";
    }
}

void ReadProfanitySection(const TiXmlElement& section)
{
    ProfanitySettings& profanity = GetUserSettings().profanity;
    for (const TiXmlElement* child = section.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (NameIs(*child, "BadWordFilter"))
        {
            ReadBoolA(child, "enabled", profanity.BadWordFilter);
        }
        else if (NameIs(*child, "IgnoreListFilter"))
        {
            ReadBoolA(child, "enabled", profanity.IgnoreListFilter);
        }
        else if (NameIs(*child, "IgnoreChannelListFilter"))
        {
            ReadBoolA(child, "enabled", profanity.IgnoreConfListFilter);
        }
    }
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
            ReadUInt(mode, "icon", entry.icon);
            ReadBoolT(mode, "toggle", entry.toggle);
        }
    }
}

void ReadOptimizationSection(const TiXmlElement& section)
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    ReadBoolT(&section, "idleAnimation", graphics.idleAnimation);
    ReadUInt(&section, "frameSetRestriction", graphics.frameSetRestriction);
    if (const char* cacheSize = section.Attribute("cacheSize"))
    {
        graphics.cacheSize = ClampCacheSize(ParseULongText(cacheSize, 10));
    }
    ReadBoolT(&section, "flying_animations", graphics.bEnableFlyingAnimation);
    ReadBoolT(&section, "display_all_house_contents", graphics.bDisplayAllHouseContents);
}

// A UI folder name chosen by the file: one plain folder name, never a path.
bool IsPlainFolderName(const char* name)
{
    const std::string_view text(name);
    if (text.empty() || text.size() > 255 || text == "." || text == "..")
    {
        return false;
    }
    return std::none_of(
        text.begin(), text.end(),
        [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

// Writing -------------------------------------------------------------------------------------

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

std::string Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string FormatInt(int64_t value)
{
    return std::to_string(value);
}

TiXmlElement* AddChild(TiXmlNode& parent, const char* name)
{
    return parent.InsertEndChild(TiXmlElement(name))->ToElement();
}

void WriteGraphicsSection(TiXmlElement& section)
{
    const GraphicsSettings& graphics = GetGraphicsSettings();
    TiXmlElement* mode = AddChild(section, "Mode");
    mode->SetAttribute("window_frame", BoolText(graphics.showWindowFrame));
    mode->SetAttribute("fullscreen", BoolText(graphics.useFullScreen));
    TiXmlElement* fullScreen = AddChild(section, "FullScreen");
    fullScreen->SetAttribute("width", FormatInt(static_cast<int32_t>(graphics.fullScreen.width)));
    fullScreen->SetAttribute("height", FormatInt(static_cast<int32_t>(graphics.fullScreen.height)));
    TiXmlElement* windowed = AddChild(section, "Windowed");
    windowed->SetAttribute("width", FormatInt(static_cast<int32_t>(graphics.windowed.width)));
    windowed->SetAttribute("height", FormatInt(static_cast<int32_t>(graphics.windowed.height)));
    AddChild(section, "Shadows")->SetAttribute("environment", BoolText(graphics.showShadows));
    AddChild(section, "VSync")->SetAttribute("enabled", BoolText(graphics.enableVSync));
    TiXmlElement* viewport = AddChild(section, "Viewport");
    viewport->SetAttribute("sizex", Format("%0.2f", graphics.viewportSize.x));
    viewport->SetAttribute("sizey", Format("%0.2f", graphics.viewportSize.y));
    viewport->SetAttribute("posx", Format("%0.2f", graphics.viewportPos.x));
    viewport->SetAttribute("posy", Format("%0.2f", graphics.viewportPos.y));
    AddChild(section, "Gamma")->SetAttribute("Value", Format("%0.2f", graphics.gamma));
    TiXmlElement* particles = AddChild(section, "Particles");
    particles->SetAttribute("lod", FormatInt(static_cast<int32_t>(graphics.particleLOD)));
    particles->SetAttribute("filter", FormatInt(static_cast<int32_t>(graphics.particleFilter)));
    TiXmlElement* effects = AddChild(section, "Effects");
    char filter[16];
    std::snprintf(filter, sizeof filter, "%x", graphics.effectsFilter);
    effects->SetAttribute("filter", filter);
    effects->SetAttribute("hardware_death", BoolText(graphics.useHardwareDeathEffect));
    AddChild(section, "Art")->SetAttribute("foliage", BoolText(graphics.displayFoliage));
    AddChild(section, "Framerate")->SetAttribute("max", FormatInt(graphics.framerateMax));
}

void WriteAudioSection(TiXmlElement& section)
{
    const GraphicsSettings& graphics = GetGraphicsSettings();
    section.SetAttribute("enabled", BoolText(graphics.master.enabled));
    section.SetAttribute("master_volume", Format("%0.2f", graphics.master.volume));
    TiXmlElement* effects = AddChild(section, "Effects");
    effects->SetAttribute("enabled", BoolText(graphics.effects.enabled));
    effects->SetAttribute("volume", Format("%0.2f", graphics.effects.volume));
    TiXmlElement* music = AddChild(section, "Music");
    music->SetAttribute("enabled", BoolText(graphics.music.enabled));
    music->SetAttribute("volume", Format("%0.2f", graphics.music.volume));
    AddChild(section, "Footsteps")->SetAttribute("enabled", BoolText(graphics.IsFootstepsEnabled()));
}

void WriteOptionsSection(TiXmlElement& section)
{
    const LanguageSetting& language = GetUserSettings().language;
    TiXmlElement* element = AddChild(section, "Language");
    // An unknown id writes no name, so the next start keeps the language it chooses itself.
    if (const char* name = GetLanguageFileName(language.type))
    {
        element->SetAttribute("type", name);
    }
    element->SetAttribute("useEnglishItemNames", BoolText(language.englishNames));
}

// At most maxBytes, cut at a UTF-8 character boundary.
std::string CutUtf8(const std::string& text, size_t maxBytes)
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

void WriteLoginSection(TiXmlElement& section)
{
    const GraphicsSettings& graphics = GetGraphicsSettings();
    AddChild(section, "LastShard")->SetAttribute("selected", FormatInt(graphics.lastShardSelected));
    AddChild(section, "LastCharacter")->SetAttribute("selected", FormatInt(graphics.lastCharacterSelected));
    AddChild(section, "LastUserName")
        ->SetAttribute("selected", CutUtf8(graphics.lastUserName, kMaxUserNameBytes));
}

void WriteProfanitySection(TiXmlElement& section)
{
    const ProfanitySettings& profanity = GetUserSettings().profanity;
    AddChild(section, "BadWordFilter")->SetAttribute("enabled", BoolText(profanity.BadWordFilter));
    AddChild(section, "IgnoreListFilter")->SetAttribute("enabled", BoolText(profanity.IgnoreListFilter));
    AddChild(section, "IgnoreChannelListFilter")
        ->SetAttribute("enabled", BoolText(profanity.IgnoreConfListFilter));
}

void WriteWaypointSection(TiXmlElement& section)
{
    section.SetAttribute("version", "1");
    const auto& display = GetUserSettings().waypointDisplay;
    for (size_t typeIndex = 0; typeIndex < display.size(); ++typeIndex)
    {
        TiXmlElement* type = AddChild(section, "Type");
        type->SetAttribute("type", FormatInt(static_cast<int64_t>(typeIndex)));
        for (size_t modeIndex = 0; modeIndex < display[typeIndex].size(); ++modeIndex)
        {
            const WaypointModeSetting& entry = display[typeIndex][modeIndex];
            TiXmlElement* mode = AddChild(*type, "Mode");
            mode->SetAttribute("mode", FormatInt(static_cast<int64_t>(modeIndex)));
            mode->SetAttribute("icon", FormatInt(entry.icon));
            mode->SetAttribute("toggle", BoolText(entry.toggle));
        }
    }
}

void WriteOptimizationSection(TiXmlElement& section)
{
    const GraphicsSettings& graphics = GetGraphicsSettings();
    section.SetAttribute("idleAnimation", BoolText(graphics.idleAnimation));
    section.SetAttribute("frameSetRestriction", FormatInt(graphics.frameSetRestriction));
    section.SetAttribute("cacheSize", FormatInt(graphics.cacheSize));
    section.SetAttribute("flying_animations", BoolText(graphics.bEnableFlyingAnimation));
    section.SetAttribute("display_all_house_contents", BoolText(graphics.bDisplayAllHouseContents));
}

std::string SettingsFilePath()
{
    const std::string folder = GetSettingsServices().GetSettingsFolder();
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
    if (const TiXmlElement* interface = root->FirstChildElement("Interface"))
    {
        const char* customUi = interface->Attribute("CustomUI");
        if (customUi != nullptr && IsPlainFolderName(customUi))
        {
            settings.interface.customUiName = customUi;
        }
    }

    for (const TiXmlElement* section = root->FirstChildElement(); section != nullptr;
         section = section->NextSiblingElement())
    {
        if (NameIs(*section, "Graphics"))
        {
            ReadGraphicsSection(*section);
        }
        else if (NameIs(*section, "Audio"))
        {
            ReadAudioSection(*section);
        }
        else if (NameIs(*section, "Options"))
        {
            ReadOptionsSection(*section);
        }
        else if (NameIs(*section, "Login"))
        {
            ReadLoginSection(*section);
        }
        else if (NameIs(*section, "Profanity"))
        {
            ReadProfanitySection(*section);
        }
        else if (NameIs(*section, "Waypoint"))
        {
            ReadWaypointSection(*section);
        }
        else if (NameIs(*section, "Optimization"))
        {
            ReadOptimizationSection(*section);
        }
    }

    GetSettingsServices().PostEvent(kUserSettingsUpdatedEvent);
    settings.firstRun = false;
    return true;
}

bool LoadUserSettings()
{
    UserSettings& settings = GetUserSettings();
    ResetSettingsToDefaults(false);
    GetSettingsServices().SetLanguage(settings.language.type, settings.language.englishNames);

    settings.firstRun = true;
    if (!settings.hasPendingKeyBindings)
    {
        settings.hasPendingKeyBindings = true;
        settings.pendingKeyBindings.clear();
    }

    const std::string path = SettingsFilePath();
    std::string contents;
    if (path.empty() || !ReadSettingsFile(path, contents))
    {
        return false;
    }
    return ReadUserSettingsText(contents);
}

std::string FormatUserSettingsText()
{
    const ScopedCLocale cLocale;
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = AddChild(document, "UserSettings");
    AddChild(*root, "Version")->SetAttribute("Value", kUserSettingsVersion);
    WriteGraphicsSection(*AddChild(*root, "Graphics"));
    AddChild(*root, "Interface")->SetAttribute("CustomUI", GetUserSettings().interface.customUiName);
    WriteAudioSection(*AddChild(*root, "Audio"));
    WriteOptionsSection(*AddChild(*root, "Options"));
    WriteLoginSection(*AddChild(*root, "Login"));
    WriteProfanitySection(*AddChild(*root, "Profanity"));
    WriteWaypointSection(*AddChild(*root, "Waypoint"));
    WriteOptimizationSection(*AddChild(*root, "Optimization"));

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    return printer.Str();
}

bool SaveUserSettings()
{
    if (GetSettingsServices().GetStartUpFailure() != 0)
    {
        return false;
    }
    const std::string folder = GetSettingsServices().GetSettingsFolder();
    if (folder.empty())
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return WriteSettingsFile(SettingsFilePath(), FormatUserSettingsText());
}
