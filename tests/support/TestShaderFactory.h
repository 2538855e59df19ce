// A concrete shader factory for tests: the base's neutral answers, the renderer's version-code
// encoding (prefix in the high 16 bits, major in bits 8-15, minor in bits 0-7) and a plain list
// of program directories. Tests derive from it to script look-ups.
#pragma once

#include "engine/core/NiShaderFactory.h"

#include <string>
#include <vector>

class TestShaderFactory : public NiShaderFactory
{
public:
    static constexpr uint32_t kVertexPrefix = 0xFFFE0000u;
    static constexpr uint32_t kUserPrefix = 0xFFFD0000u;
    static constexpr uint32_t kPixelPrefix = 0xFFFF0000u;

    uint32_t GetMajorVertexShaderVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorVertexShaderVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreateVertexShaderVersion(uint32_t major, uint32_t minor) override
    {
        return kVertexPrefix | (major << 8) | minor;
    }
    uint32_t GetMajorUserVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorUserVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreateUserVersion(uint32_t major, uint32_t minor) override
    {
        return kUserPrefix | (major << 8) | minor;
    }
    uint32_t GetMajorPixelShaderVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorPixelShaderVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreatePixelShaderVersion(uint32_t major, uint32_t minor) override
    {
        return kPixelPrefix | (major << 8) | minor;
    }
    const char* GetRendererString() const override { return "Test"; }

    const char* GetFirstProgramDirectory(void*& position) override
    {
        position = nullptr;
        return Directory(0, position);
    }
    const char* GetNextProgramDirectory(void*& position) override
    {
        return Directory(reinterpret_cast<size_t>(position), position);
    }
    void AddProgramDirectory(const char* directory) override { m_directories.emplace_back(directory); }
    void RemoveProgramDirectory(const char* directory) override { std::erase(m_directories, directory); }
    void RemoveAllProgramDirectories() override { m_directories.clear(); }

private:
    // The position is one past the index handed out, null at the end.
    const char* Directory(size_t index, void*& position)
    {
        if (index >= m_directories.size())
        {
            position = nullptr;
            return nullptr;
        }
        position = reinterpret_cast<void*>(index + 1);
        return m_directories[index].c_str();
    }

    std::vector<std::string> m_directories;
};
