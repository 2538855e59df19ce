// How the shader compilers reach their files: the Corvel shader library searches its directories
// (then the bare name, for input) and implements this; tests hand in files from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ShaderFileSearch
{
public:
    // The whole contents of the first file the search finds under the name. False when none
    // opens, a read fails or the file is larger than maxBytes (nothing is read then).
    virtual bool ReadShaderInputFile(const std::string& name, size_t maxBytes,
                                     std::vector<uint8_t>& bytes) = 0;
    // Writes the bytes in one piece to the first output directory that takes the name; false when
    // none does or the write fails.
    virtual bool WriteShaderOutputFile(const std::string& name, const void* data, size_t size) = 0;

protected:
    ~ShaderFileSearch() = default;
};
