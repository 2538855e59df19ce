// The speech keyword table: reading "Data/speech.csv" and matching spoken texts against it.
#include "game_ui/actions/SpeechKeywordTable.h"

#include "core/text/StringCompare.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "game/handlers/SpeechRequests.h"

#include <algorithm>
#include <memory>

namespace qm_actions
{
namespace
{
char16_t LowerKeywordUnit(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string_view TrimKeywordToken(std::u16string_view token)
{
    while (!token.empty() && IsWideSpace(token.front()))
        token.remove_prefix(1);
    while (!token.empty() && IsWideSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

bool IsIdSeparator(char16_t c)
{
    return c == u',' || c == u'\t';
}

bool IsLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\f' || c == u'\r';
}

// The next token at position: separators before it skipped, then everything up to the next
// separator (consumed) or the end. False when only separators are left.
template <typename Separator>
bool NextKeywordToken(std::u16string_view text, size_t& position, Separator isSeparator,
                      std::u16string_view& token)
{
    while (position < text.size() && isSeparator(text[position]))
        ++position;
    if (position >= text.size())
        return false;
    const size_t start = position;
    while (position < text.size() && !isSeparator(text[position]))
        ++position;
    token = text.substr(start, position - start);
    if (position < text.size())
        ++position;
    return true;
}

// The leading decimal number of the token (a sign allowed); no digits read as 0. False when the
// value lies outside the keyword ids' 12 bits.
bool ParseKeywordId(std::u16string_view token, int32_t& id)
{
    size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == u'-' || token[at] == u'+'))
        negative = token[at++] == u'-';
    int64_t value = 0;
    for (; at < token.size() && token[at] >= u'0' && token[at] <= u'9'; ++at)
    {
        value = value * 10 + (token[at] - u'0');
        if (value > kMaxKeywordValue)
            return false;
    }
    if (negative && value != 0)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}
} // namespace

void SpeechKeywordTable::Parse(std::span<const uint8_t> bytes)
{
    m_phrases.clear();
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        // The file is read as one text: it ends at its first zero unit.
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    const std::u16string_view all(text);
    size_t position = 0;
    std::u16string_view idToken;
    std::u16string_view phraseToken;
    while (NextKeywordToken(all, position, IsIdSeparator, idToken) &&
           NextKeywordToken(all, position, IsLineEnd, phraseToken))
    {
        idToken = TrimKeywordToken(idToken);
        phraseToken = TrimKeywordToken(phraseToken);
        int32_t id = 0;
        if (idToken.empty() || phraseToken.empty() || !ParseKeywordId(idToken, id))
            continue;
        std::u16string phrase(phraseToken);
        std::transform(phrase.begin(), phrase.end(), phrase.begin(), LowerKeywordUnit);
        m_phrases[std::move(phrase)] = id;
    }
    BuildPatterns();
}

void SpeechKeywordTable::Clear()
{
    m_phrases.clear();
    m_patterns.clear();
}

void SpeechKeywordTable::BuildPatterns()
{
    m_patterns.clear();
    m_patterns.reserve(m_phrases.size());
    for (const auto& [phrase, id] : m_phrases)
    {
        Pattern pattern;
        pattern.freeStart = phrase.front() == u'*';
        pattern.freeEnd = phrase.back() == u'*';
        const std::u16string_view head = std::u16string_view(phrase).substr(0, kMaxKeywordProbe);
        const size_t start = head.find_first_not_of(u'*');
        if (start == std::u16string_view::npos)
            continue;
        const size_t end = head.find(u'*', start);
        pattern.core =
            std::u16string(head.substr(start, end == std::u16string_view::npos ? end : end - start));
        pattern.id = static_cast<uint16_t>(id);
        m_patterns.push_back(std::move(pattern));
    }
}

std::vector<uint16_t> SpeechKeywordTable::Match(std::u16string_view text) const
{
    std::vector<uint16_t> ids;
    if (m_patterns.empty())
        return ids;
    std::u16string probe(text.substr(0, kMaxKeywordProbe));
    std::transform(probe.begin(), probe.end(), probe.begin(), LowerKeywordUnit);
    const std::u16string_view view(probe);
    for (const Pattern& pattern : m_patterns)
    {
        // Only the first occurrence is tried.
        const size_t at = view.find(pattern.core);
        if (at == std::u16string_view::npos)
            continue;
        if (!pattern.freeStart && at != 0)
            continue;
        if (!pattern.freeEnd && at + pattern.core.size() != view.size())
            continue;
        ids.push_back(pattern.id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The count is a 12-bit field as well.
    if (ids.size() > kMaxKeywordValue)
        ids.resize(kMaxKeywordValue);
    return ids;
}

SpeechKeywordTable& GetSpeechKeywordTable()
{
    static SpeechKeywordTable table;
    return table;
}

void LoadSpeechTable()
{
    SpeechKeywordTable& table = GetSpeechKeywordTable();
    table.Clear();
    std::shared_ptr<Blob> blob;
    if (!LoadFileIntoBlob(kSpeechTableFileName, blob) || blob == nullptr || blob->GetData() == nullptr)
        return;
    table.Parse({blob->GetData(), blob->GetSize()});
}
} // namespace qm_actions
