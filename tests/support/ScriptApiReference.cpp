#include "tests/support/ScriptApiReference.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>

namespace
{
bool IsIdentifier(std::string_view word)
{
    static const std::set<std::string_view> reserved = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
    {
        return false;
    }
    for (char c : word)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
        {
            return false;
        }
    }
    return reserved.count(word) == 0;
}

bool IsRegistrant(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c)
                                        {
                                            return std::islower(static_cast<unsigned char>(c)) ||
                                                   std::isdigit(static_cast<unsigned char>(c)) || c == '-';
                                        });
}

bool ParseInteger(std::string_view text, int64_t* value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    bool negative = false;
    if (base == 10 && !text.empty() && text[0] == '-')
    {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] == '+' || text[0] == '-')
    {
        return false;
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size() || magnitude > INT64_MAX)
    {
        return false;
    }
    *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
        }
        if (i > start)
        {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

const char* KindWord(ScriptApiSection::Kind kind)
{
    switch (kind)
    {
    case ScriptApiSection::Kind::kFunctions:
        return "functions";
    case ScriptApiSection::Kind::kEvents:
        return "events";
    case ScriptApiSection::Kind::kConstants:
        return "constants";
    }
    return "?";
}
} // namespace

bool IsLuaName(std::string_view name, bool dotted)
{
    if (!dotted)
    {
        return IsIdentifier(name);
    }
    size_t start = 0;
    while (true)
    {
        const size_t dot = name.find('.', start);
        if (!IsIdentifier(name.substr(start, dot == std::string_view::npos ? dot : dot - start)))
        {
            return false;
        }
        if (dot == std::string_view::npos)
        {
            return true;
        }
        start = dot + 1;
    }
}

ScriptApiReference ParseScriptApi(std::string_view text)
{
    ScriptApiReference result;
    auto fail = [&result](int line, const std::string& message)
    { result.errors.push_back("line " + std::to_string(line) + ": " + message); };

    // Function names share Lua's global namespace; event and constant names only their section.
    std::map<std::string, int> functionLines;
    std::set<std::string> sectionKeys;
    std::set<std::string> namesInSection;

    auto closeSection = [&]()
    {
        if (!result.sections.empty() && result.sections.back().names.empty())
        {
            const ScriptApiSection& last = result.sections.back();
            fail(last.line, std::string(KindWord(last.kind)) + " " + last.family + " is empty");
        }
        namesInSection.clear();
    };

    int lineNumber = 0;
    for (size_t at = 0; at <= text.size();)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
        {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty())
        {
            continue;
        }

        const std::string_view head = words[0];
        if (head == "functions" || head == "events" || head == "constants")
        {
            closeSection();
            ScriptApiSection section;
            section.line = lineNumber;
            section.kind = head == "functions" ? ScriptApiSection::Kind::kFunctions
                           : head == "events"  ? ScriptApiSection::Kind::kEvents
                                               : ScriptApiSection::Kind::kConstants;
            const size_t expectedWords = section.kind == ScriptApiSection::Kind::kFunctions ? 3 : 2;
            if (words.size() != expectedWords)
            {
                fail(lineNumber,
                     std::string(head) + " takes " + std::to_string(expectedWords - 1) + " word(s) after it");
            }
            section.family = words.size() > 1 ? std::string(words[1]) : std::string();
            const bool dottedFamily = section.kind == ScriptApiSection::Kind::kConstants;
            if (!IsLuaName(section.family, dottedFamily))
            {
                fail(lineNumber, "bad family name '" + section.family + "'");
            }
            if (section.kind == ScriptApiSection::Kind::kFunctions && words.size() > 2)
            {
                section.registrant = std::string(words[2]);
                if (!IsRegistrant(section.registrant))
                {
                    fail(lineNumber, "bad registrant '" + section.registrant + "'");
                }
            }
            if (!sectionKeys.insert(std::string(head) + " " + section.family).second)
            {
                fail(lineNumber, std::string(head) + " " + section.family + " appears twice");
            }
            result.sections.push_back(std::move(section));
            continue;
        }

        if (result.sections.empty())
        {
            fail(lineNumber, "name '" + std::string(head) + "' before any section");
            continue;
        }
        ScriptApiSection& section = result.sections.back();
        const std::string name(head);
        switch (section.kind)
        {
        case ScriptApiSection::Kind::kFunctions:
            if (words.size() != 1 || !IsLuaName(name, true))
            {
                fail(lineNumber, "bad function name '" + std::string(line) + "'");
                continue;
            }
            if (const auto [it, added] = functionLines.emplace(name, lineNumber); !added)
            {
                fail(lineNumber,
                     "function " + name + " already listed on line " + std::to_string(it->second));
                continue;
            }
            break;
        case ScriptApiSection::Kind::kEvents:
            if (words.size() != 1 || !IsLuaName(name, false))
            {
                fail(lineNumber, "bad event name '" + std::string(line) + "'");
                continue;
            }
            break;
        case ScriptApiSection::Kind::kConstants:
        {
            int64_t value = 0;
            if (words.size() != 2 || !IsLuaName(name, false) || !ParseInteger(words[1], &value))
            {
                fail(lineNumber, "a constant is 'NAME value', got '" + std::string(line) + "'");
                continue;
            }
            section.values.push_back(value);
            break;
        }
        }
        if (!namesInSection.insert(name).second)
        {
            fail(lineNumber, name + " appears twice in " + section.family);
            if (section.kind == ScriptApiSection::Kind::kConstants)
            {
                section.values.pop_back();
            }
            continue;
        }
        section.names.push_back(name);
    }
    closeSection();
    return result;
}

NameDifferences CompareRegisteredNames(const ScriptApiReference& reference,
                                       const std::vector<std::string>& registered,
                                       const std::set<std::string>& registrants)
{
    std::set<std::string> expected;
    for (const ScriptApiSection& section : reference.sections)
    {
        if (section.kind == ScriptApiSection::Kind::kFunctions &&
            (registrants.empty() || registrants.count(section.registrant) != 0))
        {
            expected.insert(section.names.begin(), section.names.end());
        }
    }

    NameDifferences differences;
    std::set<std::string> seen;
    std::set<std::string> duplicated;
    for (const std::string& name : registered)
    {
        if (!seen.insert(name).second)
        {
            duplicated.insert(name);
        }
    }
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(),
                        std::back_inserter(differences.missing));
    std::set_difference(seen.begin(), seen.end(), expected.begin(), expected.end(),
                        std::back_inserter(differences.unexpected));
    differences.duplicated.assign(duplicated.begin(), duplicated.end());
    return differences;
}
