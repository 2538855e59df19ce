// The string tables' file access over the file system: loose files under the working folder and
// the mounted package archives, with the archives' content stamps.
#pragma once

#include "core/text/StringTableFiles.h"

class FileSystemStringTableFiles final : public IStringTableFiles
{
public:
    bool FileExists(const std::string& name, int mode) override;
    uint32_t GetArchivedStamp(const std::string& name) override;
    bool ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes) override;
    bool WriteLooseFile(const std::string& name, const void* bytes, size_t size) override;
};
