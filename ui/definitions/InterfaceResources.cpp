// The UI host's window factory and string tables.
#include "ui/definitions/InterfaceResources.h"
#include "ui/text/FontSource.h"

#include "core/text/StringCompare.h"
#include "files/fs/FileSystem.h"
#include "files/fs/FileSystemStringTableFiles.h"
#include "script/LuaScriptHost.h"
#include "script/LuaWideString.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/mods/UIStringTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace CorvUi
{
namespace
{
std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
    return lower;
}

// Leaves the table at the dotted path on the stack, making the missing tables on the way (a
// part that holds something else is replaced by a table). False, with nothing pushed, for an
// empty path or an empty part.
bool PushTableAtPath(lua_State* state, std::string_view path)
{
    if (path.empty())
        return false;
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    size_t from = 0;
    while (from <= path.size())
    {
        const size_t dot = std::min(path.find('.', from), path.size());
        const std::string part(path.substr(from, dot - from));
        if (part.empty())
        {
            lua_pop(state, 1);
            return false;
        }
        lua_getfield(state, -1, part.c_str());
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -1);
            lua_setfield(state, -3, part.c_str());
        }
        lua_remove(state, -2);
        from = dot + 1;
    }
    return true;
}

bool IsAllDigits(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

void WriteStringsToLua(const StringTable& table, std::string_view tablePath)
{
    CorvelInterface* const ui = CorvelInterface::Get();
    LuaScriptHost* const lua = ui ? ui->GetLuaHost() : nullptr;
    lua_State* const state = lua ? lua->GetState() : nullptr;
    if (!state || !PushTableAtPath(state, tablePath))
        return;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
    {
        const char* const key = table.GetEntryKey(i);
        if (IsAllDigits(key) && std::strlen(key) <= 9)
            lua_pushnumber(state, static_cast<lua_Number>(std::strtol(key, nullptr, 10)));
        else
            lua_pushstring(state, key ? key : "");
        LuaWideString::Push(state, table.GetEntryText(i));
        lua_settable(state, -3);
    }
    lua_pop(state, 1);
}
} // namespace

InterfaceResources::InterfaceResources(IStringTableFiles* files, IUiLogSink* log)
    : m_files(files), m_factory(log)
{
    if (!m_files)
    {
        m_ownFiles = std::make_unique<FileSystemStringTableFiles>();
        m_files = m_ownFiles.get();
    }
    // Labels find their fonts in this factory while it lives.
    ServiceSlot<CorvUi::IFontSource>::Install(&m_factory);
}

InterfaceResources::~InterfaceResources()
{
    ServiceSlot<CorvUi::IFontSource>::Remove(&m_factory);
}

std::unique_ptr<Window> InterfaceResources::CreateTopLevelWindow(std::string_view name,
                                                                 const WindowCreationInfo& info)
{
    return m_factory.CreateWindow(name, info);
}

std::unique_ptr<Window> InterfaceResources::CreateWindowFromTemplate(std::string_view newName,
                                                                     std::string_view templateName,
                                                                     const WindowCreationInfo& info)
{
    return m_factory.CreateWindowFromTemplate(newName, templateName, info);
}

bool InterfaceResources::LoadResources(std::string_view defaultDir, std::string_view overrideDir,
                                       std::string_view templateFile)
{
    // Failures are logged by the factory and stop only their own file, asset or script.
    m_factory.LoadResources(std::string(templateFile), std::string(defaultDir), std::string(overrideDir));
    return true;
}

bool InterfaceResources::CheckStringTablePaths(std::string& fileTemplate, std::string& cacheTemplate,
                                               bool& looseFiles) const
{
    looseFiles = true;
    // The program's own tables name its own files; what scripts ask for is checked.
    CorvelInterface* const ui = CorvelInterface::Get();
    LuaScriptHost* const host = ui && ui->IsScriptAsking() ? ui->GetLuaHost() : nullptr;
    if (host == nullptr)
        return true;
    // The templates normalised first ("<LANG>" stands as one part), then each file they make
    // with a language code checked where it leads.
    int mode = FileSystem::kLookupLooseThenArchives;
    std::string checked;
    if (!host->CheckScriptPath("LoadStringTable", fileTemplate, false, mode, checked))
        return false;
    fileTemplate = checked;
    for (const std::string* language : {&m_language, &m_fallbackLanguage})
    {
        mode = FileSystem::kLookupLooseThenArchives;
        if (!host->CheckScriptPath("LoadStringTable",
                                   UIStringTable::ReplaceLanguageToken(fileTemplate, *language), false, mode,
                                   checked))
            return false;
        looseFiles = looseFiles && mode == FileSystem::kLookupLooseThenArchives;
    }
    // The cache is written: only into the user's folders.
    if (!host->CheckScriptPath("LoadStringTable", cacheTemplate, true, mode, checked))
        return false;
    cacheTemplate = checked;
    return host->CheckScriptPath("LoadStringTable",
                                 UIStringTable::ReplaceLanguageToken(cacheTemplate, m_language), true, mode,
                                 checked);
}

bool InterfaceResources::LoadStringTable(std::string_view name, std::string_view folder,
                                         std::string_view fileName, std::string_view cacheFolder,
                                         std::string_view luaTablePath)
{
    std::string fileTemplate = std::string(folder) + "/" + std::string(fileName);
    std::string cacheTemplate = std::string(cacheFolder) + "/" + std::string(name) + ".cache";
    bool looseFiles = true;
    if (!CheckStringTablePaths(fileTemplate, cacheTemplate, looseFiles))
    {
        // Refused (posted): as for a table whose file is missing, but nothing is kept to retry.
        if (CorvelInterface* ui = CorvelInterface::Get())
            ui->LogF(kUiLogFilterError, "Error in function call 'LoadStringTable': %.*s could not be loaded",
                     static_cast<int>(name.size()), name.data());
        return false;
    }
    auto table = std::make_unique<UIStringTable>(fileTemplate.c_str(), cacheTemplate.c_str(),
                                                 m_language.c_str(), m_fallbackLanguage.c_str(), m_files);
    table->SetLooseFiles(looseFiles);
    const bool loaded = table->Load(looseFiles);
    if (!loaded)
    {
        if (CorvelInterface* ui = CorvelInterface::Get())
            ui->LogF(kUiLogFilterError, "Error in function call 'LoadStringTable': %s",
                     table->GetLastErrorText());
    }
    else if (!luaTablePath.empty())
    {
        WriteStringsToLua(*table, luaTablePath);
    }
    // Kept also when it failed, so that a reload tries it again.
    m_stringTables[LowerCase(name)] = std::move(table);
    return loaded;
}

void InterfaceResources::ReloadStringTables()
{
    for (auto& [name, table] : m_stringTables)
    {
        if (table->GetLanguage() != m_language || table->GetFallbackLanguage() != m_fallbackLanguage)
        {
            // Other language codes make other paths: they are checked as the first ones were.
            std::string fileTemplate = table->GetFileTemplate();
            std::string cacheTemplate = table->GetCacheTemplate();
            bool looseFiles = true;
            if (!CheckStringTablePaths(fileTemplate, cacheTemplate, looseFiles))
            {
                table->Unload();
                continue;
            }
            auto rebuilt =
                std::make_unique<UIStringTable>(fileTemplate.c_str(), cacheTemplate.c_str(),
                                                m_language.c_str(), m_fallbackLanguage.c_str(), m_files);
            rebuilt->SetLooseFiles(looseFiles);
            table = std::move(rebuilt);
            table->Load(looseFiles);
        }
        else
        {
            table->Unload();
            table->Load(table->GetLooseFiles());
        }
    }
}

void InterfaceResources::Clear()
{
    m_factory.Clear();
}

void InterfaceResources::SetLanguageCodes(std::string language, std::string fallbackLanguage)
{
    m_language = std::move(language);
    m_fallbackLanguage = std::move(fallbackLanguage);
}

const UIStringTable* InterfaceResources::FindStringTable(std::string_view name) const
{
    const auto found = m_stringTables.find(LowerCase(name));
    return found != m_stringTables.end() ? found->second.get() : nullptr;
}
} // namespace CorvUi
