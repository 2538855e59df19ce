// ModSettings.xml: the reader and writer of each settings record and of the whole file.
#include "ui/mods/UiModuleSettings.h"

#include "core/text/CLocale.h"
#include "core/text/StringCompare.h"
#include "core/text/StringParse.h"
#include "core/text/XmlParse.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "ui/core/CorvelInterface.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <vector>

namespace CorvUi
{
namespace
{
constexpr const char* kSettingsXmlVersion = "1.0";

bool SettingsNameIs(const char* name, const char* wanted)
{
    return name != nullptr && StrIEquals(name, wanted);
}

// Every element must say xmlVersion 1.0, or nothing of it is read.
bool HasSettingsVersion(const TiXmlElement& element)
{
    for (const TiXmlAttribute* at = element.FirstAttribute(); at; at = at->Next())
    {
        if (SettingsNameIs(at->Name(), "xmlVersion"))
            return StrIEquals(at->Value(), kSettingsXmlVersion);
    }
    return false;
}

float ReadSettingsFloat(const char* text)
{
    return static_cast<float>(ParseDoubleC(text, nullptr));
}

std::string FormatSettingsFloat(float value)
{
    char text[64];
    ScopedCLocale cLocale;
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

const char* SettingsBool(bool value)
{
    return value ? "true" : "false";
}

TiXmlElement NewSettingsElement(const char* name)
{
    TiXmlElement element(name);
    element.SetAttribute("xmlVersion", kSettingsXmlVersion);
    return element;
}
} // namespace

void ReadWindowAnchorSettings(const TiXmlElement& element, WindowAnchorSettings& settings)
{
    if (!HasSettingsVersion(element))
        return;
    for (const TiXmlAttribute* at = element.FirstAttribute(); at; at = at->Next())
    {
        const char* name = at->Name();
        if (SettingsNameIs(name, "point"))
            settings.point = at->Value();
        else if (SettingsNameIs(name, "relativePoint"))
            settings.relativePoint = at->Value();
        else if (SettingsNameIs(name, "relativeTo"))
            settings.relativeTo = at->Value();
        else if (SettingsNameIs(name, "xOffset"))
            settings.xOffset = ReadSettingsFloat(at->Value());
        else if (SettingsNameIs(name, "yOffset"))
            settings.yOffset = ReadSettingsFloat(at->Value());
    }
}

void ReadWindowSettings(const TiXmlElement& element, WindowSettings& settings)
{
    if (!HasSettingsVersion(element))
        return;
    for (const TiXmlAttribute* at = element.FirstAttribute(); at; at = at->Next())
    {
        const char* name = at->Name();
        const char* value = at->Value();
        if (SettingsNameIs(name, "name"))
            settings.name = value;
        else if (SettingsNameIs(name, "sizeX"))
            settings.sizeX = ReadSettingsFloat(value);
        else if (SettingsNameIs(name, "sizeY"))
            settings.sizeY = ReadSettingsFloat(value);
        else if (SettingsNameIs(name, "movable"))
            settings.movable = StrIEquals(value, "true");
        else if (SettingsNameIs(name, "alpha"))
            settings.alpha = ReadSettingsFloat(value);
        else if (SettingsNameIs(name, "fontAlpha"))
            settings.fontAlpha = ReadSettingsFloat(value);
        else if (SettingsNameIs(name, "scale"))
            settings.scale = ReadSettingsFloat(value);
        else if (SettingsNameIs(name, "showing"))
            settings.showing = StrIEquals(value, "true");
    }
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (!SettingsNameIs(child->Value(), "Anchors"))
            continue;
        for (const TiXmlElement* anchor = child->FirstChildElement(); anchor;
             anchor = anchor->NextSiblingElement())
        {
            if (!SettingsNameIs(anchor->Value(), "WindowAnchor"))
                continue;
            WindowAnchorSettings read;
            ReadWindowAnchorSettings(*anchor, read);
            settings.anchors.push_back(std::move(read));
        }
    }
}

void ReadUiModuleSettings(const TiXmlElement& element, UiModuleSettings& settings)
{
    if (!HasSettingsVersion(element))
        return;
    for (const TiXmlAttribute* at = element.FirstAttribute(); at; at = at->Next())
    {
        const char* name = at->Name();
        if (SettingsNameIs(name, "enabled"))
            settings.enabled = StrIEquals(at->Value(), "true");
        else if (SettingsNameIs(name, "lastLoadedVersion"))
            settings.lastLoadedVersion = at->Value();
        else if (SettingsNameIs(name, "messagingEnabled"))
            settings.messagingEnabled = StrIEquals(at->Value(), "true");
    }
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (SettingsNameIs(child->Value(), "testAnchor"))
        {
            for (const TiXmlElement* anchor = child->FirstChildElement(); anchor;
                 anchor = anchor->NextSiblingElement())
            {
                if (SettingsNameIs(anchor->Value(), "WindowAnchor"))
                    ReadWindowAnchorSettings(*anchor, settings.testAnchor);
            }
        }
        else if (SettingsNameIs(child->Value(), "Windows"))
        {
            for (const TiXmlElement* window = child->FirstChildElement(); window;
                 window = window->NextSiblingElement())
            {
                if (!SettingsNameIs(window->Value(), "WindowSettings"))
                    continue;
                WindowSettings read;
                ReadWindowSettings(*window, read);
                std::string key = read.name;
                settings.windows[std::move(key)] = std::move(read);
            }
        }
    }
}

TiXmlElement WriteWindowAnchorSettings(const WindowAnchorSettings& settings)
{
    TiXmlElement element = NewSettingsElement("WindowAnchor");
    element.SetAttribute("point", settings.point.c_str());
    element.SetAttribute("relativePoint", settings.relativePoint.c_str());
    element.SetAttribute("relativeTo", settings.relativeTo.c_str());
    element.SetAttribute("xOffset", FormatSettingsFloat(settings.xOffset).c_str());
    element.SetAttribute("yOffset", FormatSettingsFloat(settings.yOffset).c_str());
    return element;
}

TiXmlElement WriteWindowSettings(const WindowSettings& settings)
{
    TiXmlElement element = NewSettingsElement("WindowSettings");
    element.SetAttribute("name", settings.name.c_str());
    element.SetAttribute("sizeX", FormatSettingsFloat(settings.sizeX).c_str());
    element.SetAttribute("sizeY", FormatSettingsFloat(settings.sizeY).c_str());
    element.SetAttribute("movable", SettingsBool(settings.movable));
    element.SetAttribute("alpha", FormatSettingsFloat(settings.alpha).c_str());
    element.SetAttribute("fontAlpha", FormatSettingsFloat(settings.fontAlpha).c_str());
    element.SetAttribute("scale", FormatSettingsFloat(settings.scale).c_str());
    element.SetAttribute("showing", SettingsBool(settings.showing));
    TiXmlElement anchors("Anchors");
    for (const WindowAnchorSettings& anchor : settings.anchors)
        anchors.InsertEndChild(WriteWindowAnchorSettings(anchor));
    element.InsertEndChild(anchors);
    return element;
}

TiXmlElement WriteUiModuleSettings(const UiModuleSettings& settings)
{
    TiXmlElement element = NewSettingsElement("UiModuleSettings");
    element.SetAttribute("enabled", SettingsBool(settings.enabled));
    element.SetAttribute("lastLoadedVersion", settings.lastLoadedVersion.c_str());
    element.SetAttribute("messagingEnabled", SettingsBool(settings.messagingEnabled));
    TiXmlElement windows("Windows");
    for (const auto& [name, window] : settings.windows)
        windows.InsertEndChild(WriteWindowSettings(window));
    element.InsertEndChild(windows);
    return element;
}

bool ReadSettingsText(UiModuleSettings& settings, std::string_view text)
{
    TiXmlDocument document;
    if (ParseXmlText(text, document) != XmlParseStatus::kOk)
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return false;
    ReadUiModuleSettings(*root, settings);
    return true;
}

bool ReadSettingsFile(UiModuleSettings& settings, const char* path)
{
    if (path == nullptr || *path == 0 || !FileSystem::FileExists(path, FileSystem::kLookupLoose))
        return false;
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, FileSystem::kLookupLoose);
    if (!file)
        return false;
    const uint64_t size = file->GetSize64();
    if (size == 0 || size > (uint64_t{16} << 20))
        return false;
    std::string text(static_cast<size_t>(size), '\0');
    file->Read(text.data(), 1, text.size());
    return ReadSettingsText(settings, text);
}

bool WriteSettingsFile(const UiModuleSettings& settings, const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    const std::string folder = FileSystem::GetFolderPart(path);
    if (!folder.empty())
        FileSystem::CreateDirectoryPath(folder.c_str());
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    document.InsertEndChild(WriteUiModuleSettings(settings));
    const bool saved = document.SaveFile(path);
    if (!saved)
    {
        if (CorvelInterface* ui = CorvelInterface::Get())
            ui->LogF(kUiLogFilterError, "Unable to save the mod settings file '%s'", path);
    }
    return saved;
}
} // namespace CorvUi
