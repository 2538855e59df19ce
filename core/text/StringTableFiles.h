// The file access a string table needs, as an interface: the file system sits above the core
// layer, so the program hands its adapter down. Lookup modes are the file system's: 1 loose
// files only, 2 package archives only (0 means 2), 3 loose file first, then the archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IStringTableFiles
{
public:
    virtual ~IStringTableFiles() = default;

    virtual bool FileExists(const std::string& name, int mode) = 0;
    // The archive entry's content stamp; 0 for a file in no package archive.
    virtual uint32_t GetArchivedStamp(const std::string& name) = 0;
    // Reads the whole file; false when it is missing, empty or unreadable.
    virtual bool ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes) = 0;
    // Creates or overwrites a loose file (missing folders are created) holding the bytes.
    virtual bool WriteLooseFile(const std::string& name, const void* bytes, size_t size) = 0;
};

// Loose files under a root folder, with no package archives: every stamp is 0 and mode 2
// finds nothing. '\\' separators are accepted.
class LooseStringTableFiles final : public IStringTableFiles
{
public:
    explicit LooseStringTableFiles(std::string root = ".");

    bool FileExists(const std::string& name, int mode) override;
    uint32_t GetArchivedStamp(const std::string& name) override;
    bool ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes) override;
    bool WriteLooseFile(const std::string& name, const void* bytes, size_t size) override;

private:
    std::string PathOf(const std::string& name) const;

    std::string m_root;
};
