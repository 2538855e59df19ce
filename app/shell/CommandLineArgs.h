// Splits the process command line (the text after the program name) into arguments: blanks
// separate them, a double quote encloses one, and leading '-', '/' and '\' can be stripped.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CommandLineArgs
{
public:
    CommandLineArgs(const char* text, bool stripSwitchCharacters);
    virtual ~CommandLineArgs();
    CommandLineArgs(const CommandLineArgs&) = delete;
    CommandLineArgs& operator=(const CommandLineArgs&) = delete;

    size_t GetCount() const { return m_arguments.size(); }
    // The argument at index; valid while the object lives.
    const char* Get(size_t index) const { return m_arguments[index]; }
    // True when any argument equals the text, ignoring case.
    bool Contains(const char* text) const;

private:
    void Parse(bool stripSwitchCharacters);

    std::vector<const char*> m_arguments;
    std::unique_ptr<char[]> m_buffer;
};
