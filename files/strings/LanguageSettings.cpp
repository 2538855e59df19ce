// Language choice, localized text lookups with their English fallback, and token expansion.
#include "files/strings/LanguageSettings.h"

#include "core/text/TextConvert.h"
#include "files/assets/AssetManager.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/assets/QMResourceRequest.h"
#include "files/strings/ILanguageServices.h"
#include "platform/system/SystemLocale.h"

#include <iterator>

namespace
{
struct LanguageRow
{
    uint32_t id;
    const char* code;
    uint32_t localeMask;
    uint32_t localeValue;
};

// In the order the system locale is matched.
constexpr LanguageRow kLanguages[] = {
    {1, "ENU", 0xFF, 0x09}, {2, "JPN", 0xFF, 0x11}, {5, "DEU", 0xFF, 0x07},     {3, "KOR", 0xFF, 0x12},
    {4, "FRA", 0xFF, 0x0C}, {6, "ESP", 0xFF, 0x0A}, {7, "CHS", 0xFFFF, 0x0804}, {8, "CHT", 0xFF, 0x04},
};

ILanguageServices& QuietServices()
{
    static ILanguageServices services;
    return services;
}

LanguageSettings::TablePtr LoadFromAssetManager(uint32_t languageId)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return {};
    auto request = std::make_shared<QMResourceRequest>();
    request->AddLocalizedString(languageId);
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty())
        return {};
    return std::dynamic_pointer_cast<const LocalizedStringTableAsset>(results.front().asset);
}

std::u16string FindText(const LanguageSettings::TablePtr& table, uint32_t textId)
{
    if (!table)
        return {};
    const std::u16string* text = table->FindString(textId);
    return text != nullptr ? *text : std::u16string();
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A decimal number at the front of the text, as the runtime's wide conversions read it:
// leading blanks, an optional sign, digits; false when there is no digit.
bool ParseWideInteger(std::u16string_view text, int64_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return false;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        if (magnitude < (int64_t{1} << 40))
            magnitude = magnitude * 10 + (text[i] - u'0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

std::unique_ptr<LanguageSettings> g_languageSettings;
} // namespace

LanguageSettings::LanguageSettings() : m_services(&QuietServices()), m_loader(&LoadFromAssetManager) {}

LanguageSettings::~LanguageSettings() = default;

void LanguageSettings::SetServices(ILanguageServices* services)
{
    m_services = services != nullptr ? services : &QuietServices();
}

void LanguageSettings::SetTableLoader(TableLoader loader)
{
    m_loader = loader ? std::move(loader) : TableLoader(&LoadFromAssetManager);
    m_englishTable.reset();
    m_currentTable.reset();
    m_systemTable.reset();
}

LanguageSettings::TablePtr LanguageSettings::LoadTable(uint32_t languageId) const
{
    return m_loader ? m_loader(languageId) : TablePtr();
}

uint32_t LanguageSettings::FindLanguageForLocale(uint32_t localeId)
{
    for (const LanguageRow& row : kLanguages)
    {
        if ((localeId & row.localeMask) == row.localeValue)
            return row.id;
    }
    return 0;
}

const char* LanguageSettings::GetLanguageCodeFor(uint32_t languageId)
{
    for (const LanguageRow& row : kLanguages)
    {
        if (row.id == languageId)
            return row.code;
    }
    return nullptr;
}

std::string LanguageSettings::GetLanguageCode() const
{
    const char* code = GetLanguageCodeFor(m_currentLanguage);
    return code != nullptr ? std::string(code) : std::string();
}

void LanguageSettings::SetLanguageFromLocale()
{
    SetLanguageFromLocaleId(plat::GetSystemDefaultLocaleId());
}

void LanguageSettings::SetLanguageFromLocaleId(uint32_t localeId)
{
    const uint32_t language = FindLanguageForLocale(localeId);
    if (language == 0)
        return;
    m_systemTable = LoadTable(language);
    if (m_systemTable)
        m_systemLanguage = language;
}

void LanguageSettings::SetLanguage(bool useEnglishItemNames, uint32_t languageId)
{
    if (useEnglishItemNames == m_useEnglishItemNames && languageId == m_currentLanguage)
        return;
    m_useEnglishItemNames = useEnglishItemNames;
    m_currentLanguage = languageId;
    m_currentTable.reset();
    if (m_services->IsLoginConfirmed())
        SendClientLanguage(GetLanguageCode());
    m_services->RebuildItemPropertyTexts();
}

std::u16string LanguageSettings::GetString(uint32_t textId, uint32_t languageId)
{
    TablePtr table;
    if (languageId == m_currentLanguage || languageId == m_systemLanguage)
    {
        TablePtr& held = languageId == m_currentLanguage ? m_currentTable : m_systemTable;
        if (!held)
        {
            held = LoadTable(languageId);
            if (!held)
                held = LoadTable(kLanguageEnglish);
        }
        table = held;
    }
    else
    {
        // Held only for this call; the text is returned by value, so nothing outlives it.
        table = LoadTable(languageId);
    }
    std::u16string text = FindText(table, textId);
    if (!text.empty() || languageId == kLanguageEnglish)
        return text;
    if (!m_englishTable)
        m_englishTable = LoadTable(kLanguageEnglish);
    return FindText(m_englishTable, textId);
}

void LanguageSettings::ReplaceTokens(std::u16string& text, const std::vector<std::u16string>& arguments)
{
    std::u16string result;
    result.reserve(text.size());
    std::vector<uint32_t> textIds;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t open = text.find(u'~', position);
        if (open == std::u16string::npos)
        {
            result.append(text, position);
            break;
        }
        result.append(text, position, open - position);
        const size_t close = text.find(u'~', open + 1);
        if (close == std::u16string::npos)
        {
            result.append(text, open);
            m_services->LogInterfaceError("Could not find end position for token replacement in string " +
                                          Utf16ToUtf8String(text));
            break;
        }
        const std::u16string_view token(text.data() + open + 1, close - open - 1);
        const std::u16string_view numberPart = token.substr(0, token.find(u'_'));
        int64_t number = 0;
        if (!ParseWideInteger(numberPart, number) || number < 1 ||
            static_cast<uint64_t>(number) > arguments.size())
        {
            result.append(text, open, close - open + 1);
        }
        else
        {
            const std::u16string& argument = arguments[static_cast<size_t>(number - 1)];
            int64_t id = 0;
            if (!argument.empty() && argument[0] == u'#' &&
                ParseWideInteger(std::u16string_view(argument).substr(1), id))
            {
                const auto textId = static_cast<uint32_t>(id);
                textIds.push_back(textId);
                result += GetString(textId, m_useEnglishItemNames ? kLanguageEnglish : m_currentLanguage);
            }
            else
            {
                // An argument "#" without a number is shown as it came.
                result += argument;
            }
        }
        position = close + 1;
    }
    text = std::move(result);
    m_services->SetTextIdTokens(textIds);
}

void LanguageSettings::ReplaceTokensFromArgs(const std::u16string& argumentString, std::u16string& text)
{
    std::u16string swapped = argumentString;
    SwapWideStringBytes(swapped);
    ReplaceTokens(text, SplitOnTabs(swapped));
}

void LanguageSettings::SendClientLanguage(const std::string& code)
{
    m_services->SendClientLanguage(code);
}

void SwapWideStringBytes(std::u16string& text)
{
    for (char16_t& c : text)
        c = static_cast<char16_t>(((c & 0xFF) << 8) | (c >> 8));
}

std::vector<std::u16string> SplitOnTabs(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = text.find(u'\t', start);
        if (tab == std::u16string::npos)
        {
            parts.emplace_back(text, start);
            return parts;
        }
        parts.emplace_back(text, start, tab - start);
        start = tab + 1;
    }
}

LanguageSettings* CreateLanguageSettings()
{
    if (!g_languageSettings)
        g_languageSettings = std::make_unique<LanguageSettings>();
    return g_languageSettings.get();
}

LanguageSettings* GetLanguageSettings()
{
    return g_languageSettings.get();
}

void DestroyLanguageSettings()
{
    g_languageSettings.reset();
}
