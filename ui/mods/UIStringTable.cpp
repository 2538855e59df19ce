// The language token of UI string tables.
#include "ui/mods/UIStringTable.h"

namespace
{
constexpr const char kLanguageToken[] = "<LANG>";
constexpr size_t kLanguageTokenLength = sizeof(kLanguageToken) - 1;

std::string Safe(const char* text)
{
    return text ? std::string(text) : std::string();
}
} // namespace

std::string UIStringTable::ReplaceLanguageToken(const std::string& text, const std::string& language)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(kLanguageToken); at != std::string::npos; at = text.find(kLanguageToken, from))
    {
        result.append(text, from, at - from);
        result += language;
        from = at + kLanguageTokenLength;
    }
    result.append(text, from, std::string::npos);
    return result;
}

UIStringTable::UIStringTable(const char* fileTemplate, const char* cacheTemplate, const char* language,
                             const char* fallbackLanguage, IStringTableFiles* files)
    : StringTable(ReplaceLanguageToken(Safe(fileTemplate), Safe(language)).c_str(),
                  ReplaceLanguageToken(Safe(fileTemplate), Safe(fallbackLanguage)).c_str(),
                  ReplaceLanguageToken(Safe(cacheTemplate), Safe(language)).c_str(), files),
      m_fileTemplate(Safe(fileTemplate)), m_cacheTemplate(Safe(cacheTemplate)), m_language(Safe(language)),
      m_fallbackLanguage(Safe(fallbackLanguage))
{
}

UIStringTable::~UIStringTable() = default;
