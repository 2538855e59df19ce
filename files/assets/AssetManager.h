// The one place through which the game obtains its data assets: mounts the package archives,
// loads the string dictionary, maps keys to files through the asset map, has the registered
// resource type build each asset and keeps it in the asset cache. Requests are answered
// synchronously on the calling thread (the main thread or a job thread).
#pragma once

#include "core/threads/CriticalSection.h"
#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
#include "files/assets/ResourceTypeRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

class AssetRequest;
class Blob;
class IAsset;

// Reads a whole file from the package archives into a new Blob; false (and no Blob) when it
// cannot be read.
bool LoadFileIntoBlob(const char* name, std::shared_ptr<Blob>& out);
bool LoadPackedFileIntoBlob(const char* name, std::shared_ptr<Blob>& out);

class AssetManager
{
public:
    static constexpr const char* kStringDictionaryName = "Build/StringDictionary/string_dictionary.bin";
    static constexpr const char* kLoaderConfigName = "AssetLoaderConfig.xml";
    static constexpr const char* kPreCacheListName = "Data/PreCacheList.dat";
    static constexpr size_t kPackageCount = 34;
    static const std::array<const char*, kPackageCount> kPackageNames;
    static constexpr size_t kFacetVariantCount = 4;
    static const std::array<const char*, kFacetVariantCount> kFacetPlainNames;
    static const std::array<const char*, kFacetVariantCount> kFacetVariantNames;

    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    void MountPackages();
    void MountAnimationFramePackages();
    void InitAssetMap();

    void LoadStringDictionary();
    // Parses dictionary bytes (what LoadStringDictionary does with the file); strings that
    // do not fit in the bytes present are not added.
    void LoadStringDictionaryFrom(const Blob& blob);
    // The string at `index`; an empty string for an index past the dictionary.
    const std::string& GetDictionaryString(uint32_t index) const;
    size_t GetDictionarySize() const { return m_dictionary.size(); }

    void SetDefaultLoaderConfig();
    void LoadLoaderConfig();
    // Parses a terminated loader configuration text (what LoadLoaderConfig does with the file).
    void LoadLoaderConfigFromText(const char* text);
    void ApplyLoaderConfig();
    void SetPackedPreference(uint32_t typeId, uint32_t format);
    uint32_t GetPackedPreference(uint32_t typeId) const;

    std::shared_ptr<IAsset> AcquireAsset(const AssetKey& key, bool bypassCache);
    void FulfillRequests(const std::shared_ptr<AssetRequest>& request);
    void PrecacheListedAssets();

    void SelectFacetVariants(bool useVariants);
    bool AreFacetVariantsSelected() const { return m_facetVariants; }
    void ResetContent();

    // Per frame, on the main thread.
    void Update();
    void Shutdown();

    AssetCache& GetCache() { return m_cache; }
    ResourceTypeRegistry& GetRegistry() { return m_registry; }
    const ResourceTypeRegistry& GetRegistry() const { return m_registry; }

private:
    bool LoadResourceFile(const AssetKey& key, uint8_t& typeId, std::shared_ptr<Blob>& blob);
    void CacheAsset(const AssetKey& key, const std::shared_ptr<IAsset>& asset);

    AssetCache m_cache;
    ResourceTypeRegistry m_registry;
    CriticalSection m_lock;
    // Loads hold it shared while they map and read; the facet switch, a content reset and
    // shutdown hold it exclusively, so mappers and archives never change under a load.
    std::shared_mutex m_contentLock;
    std::vector<std::string> m_dictionary;
    std::array<uint32_t, kResourceTypeCount> m_packedPreference{};
    bool m_facetVariants = false;
};

// The one instance: create-if-absent (true when it exists afterwards), getter, exists test,
// and destroy (deletes it and clears the global).
bool CreateAssetManager();
AssetManager* GetAssetManager();
bool AssetManagerExists();
void DestroyAssetManager();

// A string field of a record: a 32-bit dictionary index read with ReadBlobBytes; the string
// is copied out only when the index was read.
bool ReadBlobDictionaryString(const Blob& blob, uint32_t& cursor, std::string& out, bool& ok);
