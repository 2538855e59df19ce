// The shader files on disk: a name is tried in each directory in order (the directory, "\" and the
// name), then, for reading only, as the bare name. Names and directories may use "\" or "/" and
// any letter case. Only regular files are read, never more than the caller's limit.
#pragma once

#include "render/shaderlib/ShaderFileSearch.h"

#include <string>
#include <vector>

class ShaderDirectorySearch final : public ShaderFileSearch
{
public:
    explicit ShaderDirectorySearch(std::vector<std::string> directories);

    bool ReadShaderInputFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) override;
    bool WriteShaderOutputFile(const std::string& name, const void* data, size_t size) override;

    const std::vector<std::string>& GetDirectories() const { return m_directories; }

private:
    std::vector<std::string> m_directories;
};
