// A string table that the interface scripts load by name: its file and cache paths are templates
// in which "<LANG>" stands for a language code, so the interface can rebuild the table for
// another language from the templates it keeps.
#pragma once

#include "core/text/StringTable.h"

#include <string>

class IStringTableFiles;

class UIStringTable : public StringTable
{
public:
    // The primary file is the file template with the language, the fallback file the file template
    // with the fallback language, the cache the cache template with the language. files: as for
    // StringTable (not owned; null means loose files under the working folder).
    UIStringTable(const char* fileTemplate, const char* cacheTemplate, const char* language,
                  const char* fallbackLanguage, IStringTableFiles* files = nullptr);
    ~UIStringTable() override;

    // A copy of the template with every "<LANG>" (exact letter case) replaced by the language.
    static std::string ReplaceLanguageToken(const std::string& text, const std::string& language);

    const std::string& GetFileTemplate() const { return m_fileTemplate; }
    const std::string& GetCacheTemplate() const { return m_cacheTemplate; }
    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetFallbackLanguage() const { return m_fallbackLanguage; }
    // Whether its files may be read as loose files (the interface's path policy says), for reloads.
    void SetLooseFiles(bool looseFiles) { m_looseFiles = looseFiles; }
    bool GetLooseFiles() const { return m_looseFiles; }

private:
    std::string m_fileTemplate;
    std::string m_cacheTemplate;
    std::string m_language;
    std::string m_fallbackLanguage;
    bool m_looseFiles = true;
};
