// CSV data tables for the scripts.
#include "game_ui/interface/InterfaceCsvTables.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/CorvelInterface.h"

#include <lua.hpp>

#include <charconv>
#include <cstdio>
#include <memory>

namespace qm_interface
{
namespace
{
constexpr int32_t kCsvErrorFilter = 3;

char LowerCsvChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCaseCsv(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (LowerCsvChar(text[i]) != word[i])
            return false;
    }
    return true;
}

// The lines of the text: split at line feeds, each cut to 2047 characters, one trailing
// carriage return dropped; nothing after a final line feed.
std::vector<std::string_view> SplitCsvTableLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.size() > kCsvTableLineChars)
            line = line.substr(0, kCsvTableLineChars);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool IsCsvCommentLine(const std::vector<std::string>& fields)
{
    return !fields.empty() && !fields[0].empty() && fields[0][0] == '#';
}

void CsvTableLogError(const char* format, const std::string& value)
{
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->LogF(kCsvErrorFilter, format, value.c_str());
}

std::u16string WidenCsvField(const std::string& field)
{
    std::u16string wide;
    wide.reserve(field.size());
    for (const char c : field)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

bool ReadCsvTableFile(const std::string& fileName, std::string& text)
{
    // Loose files first: the interface's own tables are installed as loose files.
    std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(fileName.c_str(), FileSystem::kLookupLooseThenArchives);
    if (!file)
        return false;
    text.resize(file->GetSize());
    if (text.empty())
        return false;
    file->Read(text.data(), 1, text.size());
    return true;
}

int BuildTableFromCsvFunction(lua_State* state)
{
    LuaData values[2] = {LuaData(LuaData::kString), LuaData(LuaData::kString)};
    if (!ReadTopScriptArguments(state, &BuildTableFromCsvFunction, 2, values))
        return 0;
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        BuildCsvTable(*host, std::string(values[0].GetString()), std::string(values[1].GetString()));
    return 0;
}

int UnloadCsvTableFunction(lua_State* state)
{
    LuaData name(LuaData::kString);
    if (!ReadSingleScriptArgument(state, &UnloadCsvTableFunction, name))
        return 0;
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        UnloadCsvTable(*host, std::string(name.GetString()));
    return 0;
}
} // namespace

size_t ReadCsvTableField(std::string_view text, std::string& field)
{
    field.clear();
    bool protectedSection = false;
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '\n' || c == 0)
            break;
        ++at;
        if (c == ',' && !protectedSection)
            break;
        if (c == '"')
            protectedSection = !protectedSection;
        else if (field.size() < kCsvTableFieldChars)
            field.push_back(c);
    }
    return at;
}

std::vector<std::string> SplitCsvTableLine(std::string_view line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    std::string field;
    while (at < line.size())
    {
        const size_t consumed = ReadCsvTableField(line.substr(at), field);
        if (consumed == 0)
            break;
        fields.push_back(field);
        at += consumed;
    }
    return fields;
}

CsvColumnType DecideCsvColumnType(std::string_view field)
{
    if (EqualsIgnoringCaseCsv(field, "true") || EqualsIgnoringCaseCsv(field, "false"))
        return CsvColumnType::kBoolean;
    for (const char c : field)
    {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-'))
            return CsvColumnType::kString;
    }
    return CsvColumnType::kNumber;
}

double ParseCsvTableNumber(std::string_view field)
{
    size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t'))
        ++at;
    if (at < field.size() && field[at] == '+')
        ++at;
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data() + at, field.data() + field.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

CsvTableText ParseCsvTableText(std::string_view text)
{
    CsvTableText table;
    bool haveHeader = false;
    for (const std::string_view line : SplitCsvTableLines(text))
    {
        std::vector<std::string> fields = SplitCsvTableLine(line);
        if (IsCsvCommentLine(fields))
            continue;
        if (!haveHeader)
        {
            table.columns = std::move(fields);
            haveHeader = true;
            continue;
        }
        if (fields.size() > table.columns.size())
            fields.resize(table.columns.size());
        table.rows.push_back(std::move(fields));
    }
    if (!table.rows.empty())
    {
        const std::vector<std::string>& first = table.rows.front();
        for (size_t c = 0; c < table.columns.size(); ++c)
            table.types.push_back(c < first.size() ? DecideCsvColumnType(first[c]) : CsvColumnType::kNumber);
    }
    return table;
}

bool BuildCsvTable(LuaScriptHost& host, const std::string& fileName, const std::string& tableName)
{
    std::string text;
    if (!ReadCsvTableFile(fileName, text))
    {
        CsvTableLogError("Error in function call 'BuildTableFromCSV': Unable to open CSV File -%s", "");
        return false;
    }
    return BuildCsvTableFromText(host, fileName, tableName, text);
}

bool BuildCsvTableFromText(LuaScriptHost& host, const std::string& fileName, const std::string& tableName,
                           std::string_view text)
{
    const CsvTableText table = ParseCsvTableText(text);
    // Every path is checked first: a cut path would bind two columns to one variable.
    std::vector<std::vector<std::string>> paths(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r)
    {
        for (const std::string& column : table.columns)
        {
            char formatted[kCsvTableMaxPath + 2];
            const int length = std::snprintf(formatted, sizeof(formatted), "%s.%s[%u].%s", "WindowData",
                                             tableName.c_str(), static_cast<unsigned>(r + 1), column.c_str());
            if (length < 0 || static_cast<size_t>(length) > kCsvTableMaxPath)
            {
                CsvTableLogError(
                    "Error in function call 'BuildTableFromCSV': variable path too long in table %s",
                    tableName);
                return false;
            }
            paths[r].emplace_back(formatted);
        }
    }
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    for (size_t r = 0; r < table.rows.size(); ++r)
    {
        const std::vector<std::string>& fields = table.rows[r];
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            LuaVariablePath path;
            if (!host.MakeVariablePath(0, path, paths[r][c].c_str()))
                continue;
            const CsvColumnType type = table.types[c];
            const bool bound = host.FindVariable(path) != nullptr;
            const bool present = c < fields.size();
            if (!present)
            {
                char line[1024];
                std::snprintf(line, sizeof(line), "CSV file woe: filename=%s, field=%s, column=%u of %u\n",
                              fileName.c_str(), table.columns[c].c_str(), static_cast<unsigned>(c + 1),
                              static_cast<unsigned>(table.columns.size()));
                application.WriteInfoLine(line);
            }
            const std::string empty;
            const std::string& field = present ? fields[c] : empty;
            switch (type)
            {
            case CsvColumnType::kNumber:
                if (!bound)
                    host.RegisterNumber(path, 0, 0.0);
                host.SetNumber(path, present ? ParseCsvTableNumber(field) : 0.0);
                break;
            case CsvColumnType::kString:
                if (!bound)
                    host.RegisterWString(path, 0, std::u16string());
                host.SetWString(path, WidenCsvField(field));
                break;
            case CsvColumnType::kBoolean:
                if (!bound)
                    host.RegisterBoolean(path, 0, true);
                host.SetBoolean(path, present && EqualsIgnoringCaseCsv(field, "true"));
                break;
            }
        }
    }
    return true;
}

void UnloadCsvTable(LuaScriptHost& host, const std::string& tableName)
{
    LuaVariablePath path;
    const std::string dotted = "WindowData." + tableName;
    if (!host.MakeVariablePath(0, path, dotted.c_str()))
        return;
    host.DeletePathNode(path);
    host.PrunePathNodes(path);
    host.ClearPath(path);
}

void RegisterCsvTableLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("QMBuildTableFromCSV", &BuildTableFromCsvFunction);
    host.RegisterFunction("QMUnloadCSVTable", &UnloadCsvTableFunction);
}
} // namespace qm_interface
