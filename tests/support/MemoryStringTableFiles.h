// An in-memory stand-in for the file system under string tables: loose files and archive
// entries (with content stamps) kept in maps, plus a switch that makes writes fail.
#pragma once

#include "core/text/StringTableFiles.h"

#include <map>
#include <string>
#include <vector>

class MemoryStringTableFiles final : public IStringTableFiles
{
public:
    struct Archived
    {
        std::vector<uint8_t> bytes;
        uint32_t stamp = 0;
    };

    std::map<std::string, std::vector<uint8_t>> loose;
    std::map<std::string, Archived> archived;
    bool failWrites = false;
    int writes = 0;

    bool FileExists(const std::string& name, int mode) override
    {
        const bool inArchive = archived.count(name) != 0;
        const bool onDisk = loose.count(name) != 0;
        if (mode == 0 || mode == 2)
            return inArchive;
        if (mode == 1)
            return onDisk;
        return inArchive || onDisk;
    }

    uint32_t GetArchivedStamp(const std::string& name) override
    {
        const auto it = archived.find(name);
        return it == archived.end() ? 0 : it->second.stamp;
    }

    bool ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes) override
    {
        bytes.clear();
        if (mode != 0 && mode != 2)
        {
            const auto it = loose.find(name);
            if (it != loose.end() && !it->second.empty())
            {
                bytes = it->second;
                return true;
            }
        }
        if (mode != 1)
        {
            const auto it = archived.find(name);
            if (it != archived.end())
            {
                bytes = it->second.bytes;
                return true;
            }
        }
        return false;
    }

    bool WriteLooseFile(const std::string& name, const void* data, size_t size) override
    {
        if (failWrites)
            return false;
        ++writes;
        const auto* p = static_cast<const uint8_t*>(data);
        loose[name].assign(p, p + size);
        return true;
    }
};

// UTF-16 text file bytes with a byte-order mark, little- or big-endian.
inline std::vector<uint8_t> Utf16File(const std::u16string& text, bool bigEndian = false)
{
    std::vector<uint8_t> out;
    auto put = [&](char16_t u)
    {
        const uint8_t lo = static_cast<uint8_t>(u & 0xFF);
        const uint8_t hi = static_cast<uint8_t>(u >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    };
    put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return out;
}
