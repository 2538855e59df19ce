// Compares the functions a registrant put into a script host with that registrant's families in
// the UI's checked-in list (ui/ScriptApi.txt, found through QM_UI_SOURCE_DIR).
#pragma once

#include "script/LuaScriptHost.h"
#include "tests/support/ScriptApiReference.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

inline ScriptApiReference ReadCheckedInScriptApi()
{
    std::ifstream in(std::string(QM_UI_SOURCE_DIR) + "/ScriptApi.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseScriptApi(text);
}

inline std::vector<std::string> RegisteredFunctionNames(const LuaScriptHost& host)
{
    const LuaFunctionRegistry& table = host.GetRegistrationTable();
    std::vector<std::string> names;
    for (size_t i = 0; i < table.GetCount(); ++i)
        names.emplace_back(table.GetEntry(i).name);
    return names;
}

inline NameDifferences CompareHostWithScriptApi(const LuaScriptHost& host,
                                                const std::set<std::string>& registrants)
{
    return CompareRegisteredNames(ReadCheckedInScriptApi(), RegisteredFunctionNames(host), registrants);
}
