// CSV data tables for the scripts: a comma-separated file becomes WindowData.<table>[row].<column>
// bound script variables, one row per data line, columns typed from the first data row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LuaScriptHost;

namespace qm_interface
{
constexpr size_t kCsvTableFieldChars = 511;
constexpr size_t kCsvTableLineChars = 2047;
constexpr size_t kCsvTableMaxPath = 99;

enum class CsvColumnType
{
    kNumber,
    kString,
    kBoolean,
};

struct CsvTableText
{
    std::vector<std::string> columns;
    std::vector<CsvColumnType> types;
    // Each data row's fields, at most one per column.
    std::vector<std::vector<std::string>> rows;
};

// The next field from the text: '"' opens and closes a protected section and is dropped, a comma
// outside one ends the field; at most 511 characters are kept (the rest of a longer field is
// skipped). Returns the characters consumed, the comma included; 0 when nothing is left.
size_t ReadCsvTableField(std::string_view text, std::string& field);
// The fields of one line; an empty field after the last comma is not counted.
std::vector<std::string> SplitCsvTableLine(std::string_view line);
// Comment lines skipped, the header, the data rows and the column types.
CsvTableText ParseCsvTableText(std::string_view text);
CsvColumnType DecideCsvColumnType(std::string_view field);
// The leading decimal number of the text; 0 when it has none.
double ParseCsvTableNumber(std::string_view field);

// QMBuildTableFromCSV(file, table) and QMUnloadCSVTable(table).
void RegisterCsvTableLuaFunctions(LuaScriptHost& host);
// Loads the file into WindowData.<table>; false when it could not be opened (or lies outside the
// interface's folders, posted), was empty or a variable path would not fit.
bool BuildCsvTable(LuaScriptHost& host, const std::string& fileName, const std::string& tableName);
// The same from text already read (fileName only names it in the log lines).
bool BuildCsvTableFromText(LuaScriptHost& host, const std::string& fileName, const std::string& tableName,
                           std::string_view text);
void UnloadCsvTable(LuaScriptHost& host, const std::string& tableName);
} // namespace qm_interface
