// Reads the UI's list of script API names (ui/ScriptApi.txt) and compares the names a host
// registered with it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ScriptApiSection
{
    enum class Kind
    {
        kFunctions,
        kEvents,
        kConstants,
    };
    Kind kind = Kind::kFunctions;
    // Family name, or the dotted table of a constants section.
    std::string family;
    // Who registers a functions section; empty for the other kinds.
    std::string registrant;
    int line = 0;
    std::vector<std::string> names;
    // Constants sections only, one per name.
    std::vector<int64_t> values;
};

struct ScriptApiReference
{
    std::vector<ScriptApiSection> sections;
    // "line N: ..." for each fault found; empty when the list is well formed.
    std::vector<std::string> errors;
};

ScriptApiReference ParseScriptApi(std::string_view text);

// A Lua identifier that is not a reserved word; with `dotted`, one or more joined by '.'.
bool IsLuaName(std::string_view name, bool dotted);

struct NameDifferences
{
    // In the reference, not registered.
    std::vector<std::string> missing;
    // Registered, not in the reference.
    std::vector<std::string> unexpected;
    // Registered more than once.
    std::vector<std::string> duplicated;

    bool Empty() const { return missing.empty() && unexpected.empty() && duplicated.empty(); }
};

// Compares `registered` with the function names of the sections whose registrant is in
// `registrants` (every functions section when it is empty). Each list comes out sorted.
NameDifferences CompareRegisteredNames(const ScriptApiReference& reference,
                                       const std::vector<std::string>& registered,
                                       const std::set<std::string>& registrants = {});
