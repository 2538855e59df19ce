// The command registry and the two built-in commands.
#include "app/console/ConsoleCommands.h"

#include "core/text/HashString.h"

#include <cctype>
#include <map>
#include <strings.h>

namespace star_cmd
{

namespace
{
struct Entry
{
    std::string name;
    std::unique_ptr<CommandObj> command;
};

using Registry = std::multimap<uint32_t, Entry>;

std::unique_ptr<Registry>& TheRegistry()
{
    static std::unique_ptr<Registry> registry;
    return registry;
}

Registry& EnsureRegistry()
{
    std::unique_ptr<Registry>& registry = TheRegistry();
    if (!registry)
        registry = std::make_unique<Registry>();
    return *registry;
}

// Names are keyed by the hash of their lower-cased form, so that a lookup that ignores case
// also lands in the right bucket.
uint32_t NameKey(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return HashString(lower.c_str());
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}
} // namespace

void ListCommand::GetUsage(std::string& usage) const
{
    usage = "Lists all of the commands currently available in the system.\n*list";
}

bool ListCommand::Execute(const std::vector<std::string>&)
{
    m_lines = GetCommandNames();
    return true;
}

void HelpCommand::GetUsage(std::string& usage) const
{
    usage = "Displays the usage help information for the specified command.\n*help <param>\n"
            "    param = name of the command to display the help for.";
}

bool HelpCommand::Execute(const std::vector<std::string>& arguments)
{
    m_lines.clear();
    if (arguments.size() != 1)
        return false;
    if (const CommandObj* const command = FindCommand(arguments[0]))
    {
        std::string usage;
        command->GetUsage(usage);
        m_lines = SplitLines(usage);
    }
    return true;
}

void RegisterCommand(const std::string& name, std::unique_ptr<CommandObj> command)
{
    if (!command)
        return;
    EnsureRegistry().emplace(NameKey(name), Entry{name, std::move(command)});
}

CommandObj* FindCommand(const std::string& name)
{
    Registry* const registry = TheRegistry().get();
    if (!registry)
        return nullptr;
    const auto range = registry->equal_range(NameKey(name));
    for (auto it = range.first; it != range.second; ++it)
        if (strcasecmp(it->second.name.c_str(), name.c_str()) == 0)
            return it->second.command.get();
    return nullptr;
}

std::vector<std::string> GetCommandNames()
{
    std::vector<std::string> names;
    if (const Registry* const registry = TheRegistry().get())
        for (const auto& [hash, entry] : *registry)
            names.push_back(entry.name);
    return names;
}

void ClearCommands()
{
    if (Registry* const registry = TheRegistry().get())
        registry->clear();
}

void DestroyCommandRegistry()
{
    TheRegistry().reset();
}

void TokenizeCommandLine(const std::string& line, std::vector<std::string>& arguments)
{
    if (line.empty())
        return;
    std::string piece;
    for (size_t i = 1; i < line.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c))
        {
            if (!piece.empty())
                arguments.push_back(piece);
            piece.clear();
        }
        else
        {
            piece.push_back(static_cast<char>(c));
        }
    }
    if (!piece.empty())
        arguments.push_back(piece);
}

int GetBoolArgument(const std::vector<std::string>& arguments, size_t index)
{
    if (index >= arguments.size())
        return -1;
    return ParseCommandBool(arguments[index].c_str());
}

int ParseCommandBool(const char* text)
{
    if (text == nullptr)
        return -1;
    for (const char* no : {"no", "false", "0", "off"})
        if (strcasecmp(text, no) == 0)
            return 0;
    for (const char* yes : {"yes", "true", "1", "on"})
        if (strcasecmp(text, yes) == 0)
            return 1;
    return -1;
}

} // namespace star_cmd
