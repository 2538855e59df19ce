// The client language: the current and the system locale's language, their localized string
// tables loaded on demand, text lookups by id with the English fallback, expansion of the
// tilde tokens of server texts, and the client-language message to the game server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ILanguageServices;
class LocalizedStringTableAsset;

constexpr uint32_t kLanguageEnglish = 1;

class LanguageSettings
{
public:
    using TablePtr = std::shared_ptr<const LocalizedStringTableAsset>;
    // Obtains a language's table; the default asks the asset manager for resource type 15.
    using TableLoader = std::function<TablePtr(uint32_t languageId)>;

    LanguageSettings();
    ~LanguageSettings();
    LanguageSettings(const LanguageSettings&) = delete;
    LanguageSettings& operator=(const LanguageSettings&) = delete;

    // Null restores the quiet defaults; the services must outlive their installation.
    void SetServices(ILanguageServices* services);
    // Null restores the asset manager's loader. Drops every table held.
    void SetTableLoader(TableLoader loader);

    // Takes the system locale's language, when the language table knows it and its string
    // table loads, as the system language.
    void SetLanguageFromLocale();
    // The same with a locale identifier (primary language in the low byte).
    void SetLanguageFromLocaleId(uint32_t localeId);
    void SetLanguage(bool useEnglishItemNames, uint32_t languageId);
    void SetLanguageId(uint32_t languageId) { SetLanguage(m_useEnglishItemNames, languageId); }

    uint32_t GetCurrentLanguage() const { return m_currentLanguage; }
    uint32_t GetSystemLanguage() const { return m_systemLanguage; }
    bool GetUseEnglishItemNames() const { return m_useEnglishItemNames; }
    // The current language's code ("ENU" ...); empty for an id the table does not know.
    std::string GetLanguageCode() const;

    // The text of an id in a language, falling back to English; empty when no table has it.
    std::u16string GetString(uint32_t textId, uint32_t languageId);
    std::u16string GetCurrentLanguageString(uint32_t textId) { return GetString(textId, m_currentLanguage); }
    std::u16string GetSystemLanguageString(uint32_t textId) { return GetString(textId, m_systemLanguage); }

    // Replaces each ~n~ or ~n_name~ token with argument n (from 1); an argument "#id" stands
    // for the text of that id. Tokens without an argument stay as they are.
    void ReplaceTokens(std::u16string& text, const std::vector<std::u16string>& arguments);
    // The arguments as the server sends them: UTF-16 in network byte order, TAB-separated.
    void ReplaceTokensFromArgs(const std::u16string& argumentString, std::u16string& text);

    // Sends the client-language message with the code.
    void SendClientLanguage(const std::string& code);

    // The code of a language id; null for an id the table does not know.
    static const char* GetLanguageCodeFor(uint32_t languageId);
    // The language whose row first matches a locale identifier; 0 when none does.
    static uint32_t FindLanguageForLocale(uint32_t localeId);

private:
    TablePtr LoadTable(uint32_t languageId) const;

    ILanguageServices* m_services;
    TableLoader m_loader;
    TablePtr m_englishTable;
    TablePtr m_currentTable;
    TablePtr m_systemTable;
    uint32_t m_currentLanguage = kLanguageEnglish;
    uint32_t m_systemLanguage = kLanguageEnglish;
    bool m_useEnglishItemNames = false;
};

// Swaps the two bytes of every unit (server strings arrive in network byte order).
void SwapWideStringBytes(std::u16string& text);
// The parts between TABs; an empty part between two TABs stays, and the text after the last
// TAB is the last part.
std::vector<std::u16string> SplitOnTabs(const std::u16string& text);

// The process-wide language settings: create-if-absent, getter (null when absent), destroy.
LanguageSettings* CreateLanguageSettings();
LanguageSettings* GetLanguageSettings();
void DestroyLanguageSettings();
