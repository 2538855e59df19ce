// Text commands typed with a leading '*': command objects registered by name, a tokenizer for
// a command line, a yes/no argument parser, and the built-in "*list" and "*help <param>".
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace star_cmd
{

class CommandObj
{
public:
    virtual ~CommandObj() = default;
    virtual void GetUsage(std::string& usage) const = 0;
    virtual bool Execute(const std::vector<std::string>& arguments) = 0;
};

// Lists all registered commands; its lines are the names in registry order.
class ListCommand final : public CommandObj
{
public:
    void GetUsage(std::string& usage) const override;
    bool Execute(const std::vector<std::string>& arguments) override;
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// Shows the usage text of one command, split into lines.
class HelpCommand final : public CommandObj
{
public:
    void GetUsage(std::string& usage) const override;
    bool Execute(const std::vector<std::string>& arguments) override;
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// Takes ownership; several commands may share a name hash.
void RegisterCommand(const std::string& name, std::unique_ptr<CommandObj> command);
// The first command of that name, ignoring case; null when there is none.
CommandObj* FindCommand(const std::string& name);
// The registered names in registry order (by name hash, then registration).
std::vector<std::string> GetCommandNames();
void ClearCommands();
void DestroyCommandRegistry();

// Skips the leading '*' and splits the rest at white space; empty pieces are dropped.
void TokenizeCommandLine(const std::string& line, std::vector<std::string>& arguments);
// -1 for an index outside the arguments, else ParseCommandBool of that argument.
int GetBoolArgument(const std::vector<std::string>& arguments, size_t index);
// 0 for "no", "false", "0", "off"; 1 for "yes", "true", "1", "on" (any case); else -1.
int ParseCommandBool(const char* text);

} // namespace star_cmd
