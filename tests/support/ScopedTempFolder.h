// A fresh folder under the system temporary folder, removed with everything in it at scope end.
#pragma once

#include <string>
#include <vector>

class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of `relative` inside the folder.
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }
    // Writes a file (creating its folders); answers success.
    bool WriteFile(const std::string& relative, const std::vector<unsigned char>& bytes) const;
    bool WriteFile(const std::string& relative, const std::string& text) const;

private:
    std::string m_path;
};
