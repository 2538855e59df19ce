// Reading and writing the per-character settings file by walking the character's settings table,
// and the agreement file, through TinyXML.
#include "app/settings/CharacterSettingsFile.h"

#include "app/settings/CharacterScriptTables.h"
#include "app/settings/CharacterSettingsSchema.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsFieldText.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsValueText.h"
#include "app/settings/SettingsXmlFile.h"
#include "app/settings/UserSettings.h"
#include "core/text/CLocale.h"
#include "core/text/SafePathComponent.h"
#include "core/text/StringCompare.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
bool InCharacterSection(const SettingField& field, const char* section)
{
    return section == nullptr || (field.section != nullptr && StrEquals(field.section, section));
}

// Reading -------------------------------------------------------------------------------------

void ReadCharacterFields(std::span<const SettingField> fields, const char* section,
                         const TiXmlElement& holder, void* record, CharacterScriptTables& tables);

// Reading the list's element replaces the whole list.
void ReadCharacterList(const SettingField& field, const SettingRef& ref, const TiXmlElement& element,
                       CharacterScriptTables& tables)
{
    ref.Clear();
    for (const TiXmlElement* item = element.FirstChildElement(field.itemElement); item != nullptr;
         item = item->NextSiblingElement(field.itemElement))
    {
        ReadCharacterFields(field.itemFields, nullptr, *item, ref.Append(), tables);
    }
}

// The rows of one section (or, without a section, of one list item) from their holder element.
void ReadCharacterFields(std::span<const SettingField> fields, const char* section,
                         const TiXmlElement& holder, void* record, CharacterScriptTables& tables)
{
    UserSettings& settings = GetUserSettings();
    for (const SettingField& field : fields)
    {
        if (!InCharacterSection(field, section))
        {
            continue;
        }
        const TiXmlElement* element = FindSettingElement(holder, field.element);
        // An owner's element may be read at one row and written at another.
        if (field.readElement != nullptr || field.writeElement != nullptr)
        {
            if (element != nullptr && field.readElement != nullptr)
            {
                field.readElement(*element, tables);
            }
            continue;
        }
        const SettingRef ref = field.ref(record);
        if (field.readStart != nullptr)
        {
            ref.Set(std::string(field.readStart));
        }
        if (element == nullptr)
        {
            continue;
        }
        if (ref.Type() == SettingType::kList)
        {
            ReadCharacterList(field, ref, *element, tables);
            continue;
        }
        const char* text =
            field.attribute != nullptr ? element->Attribute(field.attribute) : element->GetText();
        double number = 0.0;
        std::string words;
        const bool taken = text != nullptr && ParseSettingText(field, ref, text, number, words) &&
                           StoreSettingValue(field, ref, number, words);
        if (field.changed != nullptr &&
            ((taken && field.Has(kSettingChangedOnRead)) || field.Has(kSettingChangedOnElement)))
        {
            field.changed(settings);
        }
    }
}

// Writing -------------------------------------------------------------------------------------

// The value a row writes: the record's, or its script variable's or a live one.
SettingValue ValueToWrite(const SettingField& field, const SettingRef& ref)
{
    SettingValue value = ref.Get();
    bool fresh = false;
    if (field.Has(kSettingWrittenFromScript))
    {
        std::string text;
        LuaVariablePath path;
        fresh = ScriptVarPathFromName(path, (std::string(field.scriptTable) + "." + field.name).c_str()) &&
                ScriptVarGetString(path, text);
        if (fresh)
        {
            value = text;
        }
    }
    else if (field.live != nullptr)
    {
        fresh = field.live(value);
    }
    if (fresh && field.Has(kSettingKeepWritten))
    {
        ref.Set(value);
    }
    return value;
}

void WriteCharacterFields(std::span<const SettingField> fields, const char* section, TiXmlElement& holder,
                          void* record, const CharacterScriptTables& tables)
{
    for (const SettingField& field : fields)
    {
        if (!InCharacterSection(field, section))
        {
            continue;
        }
        if (field.readElement != nullptr && field.writeElement == nullptr)
        {
            continue;
        }
        TiXmlElement& element = SettingElementToWrite(holder, field.element);
        if (field.writeElement != nullptr)
        {
            field.writeElement(element, tables);
            continue;
        }
        const SettingRef ref = field.ref(record);
        if (ref.Type() == SettingType::kList)
        {
            for (size_t i = 0; i < ref.Count(); ++i)
            {
                TiXmlElement* item = element.InsertEndChild(TiXmlElement(field.itemElement))->ToElement();
                WriteCharacterFields(field.itemFields, nullptr, *item, ref.Item(i), tables);
            }
            continue;
        }
        std::string text;
        if (!FormatSettingText(field, ValueToWrite(field, ref), text))
        {
            continue;
        }
        if (field.attribute != nullptr)
        {
            element.SetAttribute(field.attribute, text);
        }
        else
        {
            element.LinkEndChild(new TiXmlText(text.c_str()));
        }
    }
}

bool AgreementNameIs(const TiXmlElement& element, const char* name)
{
    return StrIEquals(element.Value(), name);
}

TiXmlElement* AddSettingsChild(TiXmlNode& parent, const char* name)
{
    return parent.InsertEndChild(TiXmlElement(name))->ToElement();
}

std::string SettingsFolder()
{
    return GetService<ISettingsShell>().GetSettingsFolder();
}

std::string CurrentAccount()
{
    std::string account;
    std::string shard;
    std::string character;
    GetService<ISettingsShell>().GetLoginNames(account, shard, character);
    return account;
}
} // namespace

std::string GetCharacterSettingsPath(const std::string& account, const std::string& shard,
                                     const std::string& character)
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
    {
        return {};
    }
    return folder + "/" + MakeSafePathComponent(account) + "/" + MakeSafePathComponent(shard) + "/" +
           MakeSafePathComponent(character);
}

std::string GetAgreementPath(const std::string& account)
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
    {
        return {};
    }
    return folder + "/" + MakeSafePathComponent(account) + "/" + kAgreementFileName;
}

void ClearCharacterScriptVariables()
{
    CreateCharacterScriptTables();
    LuaVariablePath path;
    if (ScriptVarPathFromName(path, "GumpData"))
    {
        ScriptVarRemove(path);
    }
}

void CollectOpenWindows()
{
    InterfaceSettings& interface = GetUserSettings().interface;
    interface.openContainers = GetService<ISettingsWorldObjects>().GetOpenContainers();
    interface.openPaperdolls = GetService<ISettingsInterface>().GetOpenPaperdolls();
    interface.openWindows = GetService<ISettingsInterface>().GetOpenWindows();
}

bool ReadCharacterSettingsText(std::string_view text)
{
    TiXmlDocument document;
    if (!ParseSettingsDocument(text, document))
    {
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* version = root->FirstChildElement("Version");
    const char* value = version != nullptr ? version->Attribute("Value") : nullptr;
    if (value == nullptr || !StrEquals(value, kCharacterSettingsVersion))
    {
        return false;
    }
    for (const SettingsSection& section : GetCharacterSettingsSections())
    {
        if (const TiXmlElement* element = root->FirstChildElement(section.name))
        {
            CharacterScriptTables tables;
            ReadCharacterFields(GetCharacterSettingFields(), section.name, *element, &GetUserSettings(),
                                tables);
            if (section.readDone != nullptr)
            {
                section.readDone(tables);
            }
        }
    }
    return true;
}

void LoadCharacterSettings(const std::string& account, const std::string& shard, const std::string& character)
{
    UserSettings& settings = GetUserSettings();
    const std::string path = GetCharacterSettingsPath(account, shard, character);
    std::string contents;
    bool valid = false;
    std::error_code error;
    if (!path.empty() && ReadSettingsFile(path, contents))
    {
        valid = ReadCharacterSettingsText(contents);
        // A file of another version is passed over quietly; one that does not parse is kept.
        if (!valid && !CanParseSettingsText(contents))
        {
            KeepDamagedSettingsFile(path);
        }
    }
    else if (!path.empty() && std::filesystem::exists(path, error))
    {
        KeepDamagedSettingsFile(path);
    }

    GetService<ISettingsWorldViewer>().SetLightingGamma(std::clamp(settings.graphics.gamma, 0.0f, 1.0f));
    if (!valid)
    {
        ResetCharacterSettingsToDefaults(false);
        GetService<ISettingsUserActions>().ResetHotbars();
        ClearCustomSkillsScriptTable();
        settings.interface.chatChannel = "Help";
        settings.interface.scannedLegacyMacros = false;
        settings.interface.queriedLegacySettings = false;
    }
    PushSettingsToScript(true);
    GetService<ISettingsShell>().PostEvent(kCharacterSettingsUpdatedEventId);
    GetService<ISettingsShell>().PostEvent(kWindowsSettingsUpdatedEventId);
}

std::string FormatCharacterSettingsText()
{
    const ScopedCLocale cLocale;
    const CharacterScriptTables tables = ReadCharacterScriptTables();
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = AddSettingsChild(document, "CharacterSettings");
    AddSettingsChild(*root, "Version")->SetAttribute("Value", kCharacterSettingsVersion);
    for (const SettingsSection& section : GetCharacterSettingsSections())
    {
        WriteCharacterFields(GetCharacterSettingFields(), section.name,
                             *AddSettingsChild(*root, section.name), &GetUserSettings(), tables);
    }
    return PrintSettingsDocument(document);
}

bool SaveCharacterSettings(const std::string& account, const std::string& shard, const std::string& character)
{
    if (GetService<ISettingsShell>().GetStartUpFailure() != 0)
    {
        return false;
    }
    const std::string path = GetCharacterSettingsPath(account, shard, character);
    if (path.empty())
    {
        return false;
    }
    const std::string text = FormatCharacterSettingsText();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const bool written = WriteSettingsFile(path, text);
    GetService<ISettingsShell>().PostEvent(kCharacterSettingsUpdatedEventId);
    return written;
}

bool IsAgreementAccepted(const std::string& account)
{
    if (account.empty())
    {
        return false;
    }
    const std::string path = GetAgreementPath(account);
    std::string contents;
    TiXmlDocument document;
    if (path.empty() || !ReadSettingsFile(path, contents) || !ParseSettingsDocument(contents, document))
    {
        return false;
    }
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (AgreementNameIs(*child, "LoginAgreement"))
        {
            const char* stamp = child->Attribute("lastAgreementStamp");
            return stamp != nullptr && ParseULongText(stamp, 10) == kAgreementStamp;
        }
    }
    return false;
}

bool IsAgreementAccepted()
{
    return IsAgreementAccepted(CurrentAccount());
}

bool WriteAgreementAccepted(const std::string& account)
{
    const std::string path = GetAgreementPath(account);
    if (account.empty() || path.empty())
    {
        return false;
    }
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = AddSettingsChild(document, "Login");
    AddSettingsChild(*root, "LoginAgreement")
        ->SetAttribute("lastAgreementStamp", std::to_string(static_cast<int32_t>(kAgreementStamp)));
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return WriteSettingsFile(path, PrintSettingsDocument(document));
}

bool WriteAgreementAccepted()
{
    return WriteAgreementAccepted(CurrentAccount());
}
