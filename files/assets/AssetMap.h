// The asset map: the ordered mappers that turn an asset key into a package-archive file name,
// filled from "Data/assetmap.xml". One instance, created by the asset manager.
#pragma once

#include "files/assets/FileMapping.h"

#include <cstdint>
#include <memory>
#include <vector>

class IFileNameMapper;

class AssetMap
{
public:
    static constexpr const char* kFileName = "Data/assetmap.xml";

    // Create-if-absent; true when the instance exists afterwards.
    static bool Create();
    static AssetMap* Get();
    static bool Exists();
    static void Destroy();

    AssetMap();
    ~AssetMap();
    AssetMap(const AssetMap&) = delete;
    AssetMap& operator=(const AssetMap&) = delete;

    void Register(std::shared_ptr<IFileNameMapper> mapper);
    // Clears every mapper and reads the map file from the package archives.
    void Load();
    // Clears every mapper and parses a terminated XML text (what Load does with the file).
    void LoadFromText(const char* text);
    // The first mapper that knows the key wins; `out` is left empty when none does.
    bool Lookup(uint32_t number, uint32_t typeWord, FileMapping& out) const;
    void ClearMappers();
    size_t GetMapperCount() const { return m_mappers.size(); }

private:
    void Parse(const char* text);

    std::vector<std::shared_ptr<IFileNameMapper>> m_mappers;
};
