// Where the interface's scripts may read and write files: the client's interface data (its folder
// of loose files and the package archives) and the user's interface and settings folders. A path
// is resolved as the file system would find it (either separator, ".", "..", letter case and
// symbolic links) before it is compared with those folders.
#pragma once

#include <string>
#include <string_view>

class ScriptPathPolicy
{
public:
    enum class Access
    {
        kRead,
        kWrite,
    };

    struct Decision
    {
        // The loose file may be opened: it lies inside one of the folders, links followed.
        bool loose = false;
        // The name may be looked up in the package archives (relative names that stay inside
        // the working folder; reads only).
        bool archives = false;
        // Reads: a loose file is there, but outside every folder.
        bool outsideFileExists = false;
        // The name for the file system: '/' separators, no "." or ".." parts.
        std::string name;

        bool Allowed() const { return loose || archives; }
        // A file-system lookup mode narrowed to what is allowed; -1 when nothing is.
        int Narrow(int mode) const;
    };

    ScriptPathPolicy();

    // Folders as the file system names them: relative to the working folder, or absolute.
    void SetInterfaceDataFolder(std::string folder) { m_interfaceData = std::move(folder); }
    void SetUserInterfaceFolder(std::string folder) { m_userInterface = std::move(folder); }
    void SetSettingsFolder(std::string folder) { m_settings = std::move(folder); }
    const std::string& GetInterfaceDataFolder() const { return m_interfaceData; }
    const std::string& GetUserInterfaceFolder() const { return m_userInterface; }
    const std::string& GetSettingsFolder() const { return m_settings; }

    // Reads may use every folder and the archives; writes only the user's folders.
    Decision Check(std::string_view path, Access access) const;

private:
    bool IsInside(const std::string& name, const std::string& folder) const;

    std::string m_interfaceData;
    std::string m_userInterface;
    std::string m_settings;
};
