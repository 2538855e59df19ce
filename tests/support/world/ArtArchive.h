// Art files for the sprite-art and hue tests, written into one package archive in a temporary
// folder and mounted for the test's lifetime: hue lists and bitmaps, textures, any file.
#pragma once

#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/QmpWriter.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qm::test
{
// The archive name of hue number n's bitmap.
inline std::string HueImageName(uint32_t number)
{
    char name[64];
    std::snprintf(name, sizeof name, "data/definitions/hues/hue%04u.bmp", number);
    return name;
}

class ArtArchive
{
public:
    ArtArchive& Add(const std::string& name, std::vector<uint8_t> bytes)
    {
        m_files[name] = std::move(bytes);
        return *this;
    }
    ArtArchive& AddText(const std::string& name, const std::string& text)
    {
        return Add(name, TextBytes(text));
    }
    ArtArchive& AddTexture(const std::string& name, uint32_t width, uint32_t height)
    {
        return Add(name, WriteTga32(MakeCheckerArt(width, height, 4, 0xFFFFFFFFu, 0xFF808080u)));
    }
    // Writes and mounts; false when either fails.
    bool Mount()
    {
        QmpWriter writer;
        for (const auto& [name, bytes] : m_files)
            writer.Add(name, bytes, 0);
        const std::string path = m_folder.Path() + "/art" + std::to_string(m_mounts++) + ".qmp";
        return writer.WriteFile(path) && FileSystem::MountArchive(path.c_str());
    }
    ~ArtArchive() { FileSystem::UnmountAllArchives(); }

private:
    ScopedTempFolder m_folder;
    std::map<std::string, std::vector<uint8_t>> m_files;
    int m_mounts = 0;
};
} // namespace qm::test
