// Shader sources, includes and caches held in memory for the shader compilers: names are found
// without regard to case, as the library's search finds loose files, and every read and write is
// counted.
#pragma once

#include "render/shaderlib/ShaderFileSearch.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace qm::test
{

class MemoryShaderFiles final : public ShaderFileSearch
{
public:
    void Put(const std::string& name, const std::string& text)
    {
        m_files[Key(name)].assign(text.begin(), text.end());
    }
    void PutBytes(const std::string& name, std::vector<uint8_t> bytes)
    {
        m_files[Key(name)] = std::move(bytes);
    }
    void Remove(const std::string& name) { m_files.erase(Key(name)); }
    bool Has(const std::string& name) const { return m_files.count(Key(name)) != 0; }
    const std::vector<uint8_t>& Get(const std::string& name) const { return m_files.at(Key(name)); }
    // Tells names apart by case (set before putting files), as a plain disk would.
    void SetCaseSensitive(bool sensitive) { m_caseSensitive = sensitive; }
    // Makes writes fail, as when no output directory takes the file.
    void SetWritable(bool writable) { m_writable = writable; }
    int Reads() const { return m_reads; }
    int Writes() const { return m_writes; }

    bool ReadShaderInputFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) override
    {
        ++m_reads;
        const auto found = m_files.find(Key(name));
        if (found == m_files.end() || found->second.size() > maxBytes)
        {
            return false;
        }
        bytes = found->second;
        return true;
    }

    bool WriteShaderOutputFile(const std::string& name, const void* data, size_t size) override
    {
        if (!m_writable)
        {
            return false;
        }
        ++m_writes;
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_files[Key(name)].assign(bytes, bytes + size);
        return true;
    }

private:
    std::string Key(std::string name) const
    {
        if (m_caseSensitive)
        {
            return name;
        }
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(c)); });
        return name;
    }

    std::map<std::string, std::vector<uint8_t>> m_files;
    bool m_caseSensitive = false;
    bool m_writable = true;
    int m_reads = 0;
    int m_writes = 0;
};

} // namespace qm::test
