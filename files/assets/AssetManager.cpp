// The asset manager: package mounting, the string dictionary, the loader configuration and
// the road of one asset request from the cache through the map and the archives to a built,
// cached asset.
#include "files/assets/AssetManager.h"

#include "core/text/StringParse.h"
#include "core/text/XmlParse.h"
#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/AssetMap.h"
#include "files/assets/AssetRequest.h"
#include "files/assets/BitmaskFileNameMapper.h"
#include "files/assets/Blob.h"
#include "files/assets/IAsset.h"
#include "files/assets/PatternFileNameMapper.h"
#include "files/assets/SimpleFileNameMapper.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tinyxml.h>

namespace
{
AssetManager* s_assetManager = nullptr;

// How deep the calling thread is inside asset loads: only the outermost takes the content
// lock, so a factory that acquires another asset does not lock twice.
thread_local int t_loadDepth = 0;

class ContentReadLock
{
public:
    explicit ContentReadLock(std::shared_mutex& mutex) : m_mutex(mutex)
    {
        if (t_loadDepth++ == 0)
            m_mutex.lock_shared();
    }
    ~ContentReadLock()
    {
        if (--t_loadDepth == 0)
            m_mutex.unlock_shared();
    }
    ContentReadLock(const ContentReadLock&) = delete;
    ContentReadLock& operator=(const ContentReadLock&) = delete;

private:
    std::shared_mutex& m_mutex;
};

bool IsIn(uint32_t id, std::initializer_list<uint32_t> ids)
{
    for (const uint32_t candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

constexpr uint32_t kFirstConfigType = 1;
constexpr uint32_t kLastConfigType = 27;
} // namespace

const std::array<const char*, AssetManager::kPackageCount> AssetManager::kPackageNames = {
    "facet0.qmp",
    "facet1.qmp",
    "facet2.qmp",
    "facet3.qmp",
    "facet4.qmp",
    "facet5.qmp",
    "facet6.qmp",
    "tileart.qmp",
    "string_dictionary.qmp",
    "AnimationDefinition.qmp",
    "TerrainDefinition.qmp",
    "EffectDefinitionCollection.qmp",
    "AnimationSequence.qmp",
    "Texture.qmp",
    "Audio.qmp",
    "EffectTexture.qmp",
    "LocalizedStrings.qmp",
    "TerrainChunk.qmp",
    "RadarMapTexture.qmp",
    "Interface.qmp",
    "GameData.qmp",
    "MainMisc.qmp",
    "LegacyTerrain.qmp",
    "TerrainTexture.qmp",
    "SystemTextures.qmp",
    "Paperdoll.qmp",
    "Hues.qmp",
    "MultiCollection.qmp",
    "Shaders.qmp",
    "Waypoint.qmp",
    "LegacyTexture.qmp",
    "facets.qmp",
    "EnhancedTexture.qmp",
    "GumpArtMask.qmp",
};

const std::array<const char*, AssetManager::kFacetVariantCount> AssetManager::kFacetPlainNames = {
    "facet0.qmp", "facet1.qmp", "facet2.qmp", "facet5.qmp"};
const std::array<const char*, AssetManager::kFacetVariantCount> AssetManager::kFacetVariantNames = {
    "facet0x.qmp", "facet1x.qmp", "facet2x.qmp", "facet5x.qmp"};

bool LoadFileIntoBlob(const char* name, std::shared_ptr<Blob>& out)
{
    out.reset();
    CorvInputFile* file = FileSystem::OpenFile(name, FileSystem::kLookupArchives);
    if (file == nullptr)
        return false;
    auto* memoryFile = dynamic_cast<CorvMemoryInputFile*>(file);
    if (memoryFile == nullptr)
    {
        delete file;
        return false;
    }
    auto blob = std::make_shared<Blob>();
    Blob::SetFromFile(memoryFile, *blob);
    out = std::move(blob);
    return true;
}

bool LoadPackedFileIntoBlob(const char* name, std::shared_ptr<Blob>& out)
{
    return LoadFileIntoBlob(name, out);
}

AssetManager::AssetManager() = default;

AssetManager::~AssetManager()
{
    // The map's mappers consult this manager's registry.
    AssetMap::Destroy();
}

void AssetManager::MountPackages()
{
    for (const char* name : kPackageNames)
        FileSystem::MountArchive(name);
    MountAnimationFramePackages();
    InitAssetMap();
}

void AssetManager::MountAnimationFramePackages()
{
    for (int i = 0; i <= 9; ++i)
    {
        std::string name = "AnimationFrame";
        if (i > 0)
            name += static_cast<char>('0' + i);
        name += ".qmp";
        if (FileSystem::FileExists(name.c_str(), FileSystem::kLookupLoose))
            FileSystem::MountArchive(name.c_str());
    }
}

void AssetManager::InitAssetMap()
{
    AssetMap::Create();
    AssetMap* map = AssetMap::Get();
    if (map->GetMapperCount() == 0)
    {
        map->Register(std::make_shared<PatternFileNameMapper>(&m_registry));
        map->Register(std::make_shared<SimpleFileNameMapper>(&m_registry));
        map->Register(std::make_shared<BitmaskFileNameMapper>(&m_registry));
    }
    map->Load();
}

void AssetManager::LoadStringDictionary()
{
    m_dictionary.clear();
    std::shared_ptr<Blob> blob;
    if (!LoadPackedFileIntoBlob(kStringDictionaryName, blob) || !blob || blob->IsEmpty())
        return;
    LoadStringDictionaryFrom(*blob);
}

void AssetManager::LoadStringDictionaryFrom(const Blob& blob)
{
    m_dictionary.clear();
    uint32_t cursor = 0;
    bool ok = true;
    uint64_t header = 0;
    uint32_t count = 0;
    uint16_t maximum = 0;
    ReadBlobValue(blob, cursor, header, ok);
    ReadBlobValue(blob, cursor, count, ok);
    ReadBlobValue(blob, cursor, maximum, ok);
    if (!ok)
        return;
    // Every string takes at least its 2-byte length, so the bytes left bound the count that is
    // worth reserving; the header's maximum is not trusted: each string is read with its own
    // length, and the first string that is cut ends the dictionary.
    m_dictionary.reserve(std::min<uint64_t>(count, (blob.GetSize() - cursor) / 2));
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t length = 0;
        if (!ReadBlobValue(blob, cursor, length, ok))
            break;
        std::string text(length, '\0');
        if (!ReadBlobBytes(blob, cursor, length, text.data(), ok))
            break;
        m_dictionary.push_back(std::move(text));
    }
}

const std::string& AssetManager::GetDictionaryString(uint32_t index) const
{
    static const std::string kEmpty;
    return index < m_dictionary.size() ? m_dictionary[index] : kEmpty;
}

void AssetManager::SetPackedPreference(uint32_t typeId, uint32_t format)
{
    if (typeId < kFirstConfigType || typeId > kLastConfigType)
        return;
    if (format == kFormatPacked)
        m_packedPreference[typeId] =
            IsIn(typeId, {1, 3, 6, 8, 9, 11, 12, 13, 16, 18, 19, 20, 21, 22, 23, 25, 27}) ? 1 : 0;
    else
        m_packedPreference[typeId] = IsIn(typeId, {16, 18, 25}) ? 1 : 0;
}

uint32_t AssetManager::GetPackedPreference(uint32_t typeId) const
{
    return typeId < kResourceTypeCount ? m_packedPreference[typeId] : 0;
}

void AssetManager::SetDefaultLoaderConfig()
{
    for (uint32_t id = kFirstConfigType; id <= kLastConfigType; ++id)
        SetPackedPreference(id, kFormatRaw);
    for (const uint32_t id : {1, 3, 6, 8, 9, 11, 12, 13, 19, 20, 21, 22, 23, 26, 27})
        m_packedPreference[id] = 1;
}

void AssetManager::LoadLoaderConfig()
{
    std::shared_ptr<Blob> blob;
    if (!LoadFileIntoBlob(kLoaderConfigName, blob) || !Blob::AppendTerminator(*blob))
        return;
    LoadLoaderConfigFromText(reinterpret_cast<const char*>(blob->GetData()));
}

void AssetManager::LoadLoaderConfigFromText(const char* text)
{
    if (text == nullptr)
        return;
    TiXmlDocument document;
    const XmlParseStatus status = ParseXmlText(text, document);
    if (status != XmlParseStatus::kOk)
        FileLogPrintf(FileLogLevel::Error, "'%s' is %s.\n", kLoaderConfigName, XmlParseStatusName(status));
    const TiXmlElement* config = document.FirstChildElement();
    if (config == nullptr || config->Value() == nullptr || std::strcmp(config->Value(), "config") != 0)
        return;
    for (const TiXmlElement* client = config->FirstChildElement("client"); client != nullptr;
         client = client->NextSiblingElement("client"))
    {
        for (const TiXmlElement* loader = client->FirstChildElement("loader"); loader != nullptr;
             loader = loader->NextSiblingElement("loader"))
        {
            const char* type = loader->Attribute("resourcetype");
            const char* format = loader->Attribute("format");
            if (type == nullptr || format == nullptr)
                return;
            uint32_t formatNumber = 0;
            if (std::strcmp(format, "raw") == 0)
                formatNumber = kFormatRaw;
            else if (std::strcmp(format, "packed") == 0)
                formatNumber = kFormatPacked;
            else
                return;
            if (std::strcmp(type, "all") == 0)
            {
                for (uint32_t id = kFirstConfigType; id <= kLastConfigType; ++id)
                    SetPackedPreference(id, formatNumber);
                continue;
            }
            const int32_t id = ParseInt(type);
            if (id < static_cast<int32_t>(kFirstConfigType) || id > static_cast<int32_t>(kLastConfigType))
                return;
            SetPackedPreference(static_cast<uint32_t>(id), formatNumber);
        }
    }
}

void AssetManager::ApplyLoaderConfig()
{
    for (uint32_t id = kFirstConfigType; id <= kLastConfigType; ++id)
    {
        const auto typeId = static_cast<uint8_t>(id);
        if (m_registry.HandlerCount(typeId) > 1 && m_packedPreference[id] == 1 &&
            m_registry.GetFormat(typeId) == kFormatRaw)
            m_registry.DropRawTop(typeId);
    }
}

bool AssetManager::LoadResourceFile(const AssetKey& key, uint8_t& typeId, std::shared_ptr<Blob>& blob)
{
    FileMapping mapping;
    const AssetMap* map = AssetMap::Get();
    if (map == nullptr || !map->Lookup(key.number, key.typeWord, mapping))
        return false;
    typeId = mapping.resourceTypeId;
    if (mapping.packed == kFormatPacked)
        return LoadPackedFileIntoBlob(mapping.fileName.c_str(), blob);
    return LoadFileIntoBlob(mapping.fileName.c_str(), blob);
}

void AssetManager::CacheAsset(const AssetKey& key, const std::shared_ptr<IAsset>& asset)
{
    CriticalSectionLock lock(m_lock);
    m_cache.Insert(key, asset);
}

std::shared_ptr<IAsset> AssetManager::AcquireAsset(const AssetKey& key, bool bypassCache)
{
    std::shared_ptr<IAsset> asset;
    if (!bypassCache && m_cache.Lookup(key, asset))
        return asset;

    ContentReadLock contentLock(m_contentLock);
    const uint8_t typeId = key.GetTypeId();
    int64_t netBytes = 0;
    {
        ScopedAllocationCounter counter(m_cache.GetTotalBytes());
        if (m_registry.ReadsRecord(typeId))
        {
            uint8_t mappedType = typeId;
            std::shared_ptr<Blob> blob;
            if (LoadResourceFile(key, mappedType, blob) && blob)
                asset = m_registry.CreateAssetFromRecord(mappedType, key.number, key.typeWord, blob);
        }
        else
        {
            FileMapping mapping;
            if (const AssetMap* map = AssetMap::Get())
                map->Lookup(key.number, key.typeWord, mapping);
            asset = m_registry.CreateAsset(typeId, key.number, key.typeWord, mapping);
        }
        CacheAsset(key, asset);
        netBytes = counter.GetNetBytes();
    }
    m_cache.AddLoadCost(key, netBytes);
    return asset;
}

void AssetManager::FulfillRequests(const std::shared_ptr<AssetRequest>& request)
{
    if (!request)
        return;
    const std::shared_ptr<AssetRequest> hold = request;
    const std::vector<AssetKey> keys = hold->GetKeys();
    for (const AssetKey& key : keys)
    {
        AssetRequestResult result;
        result.number = key.number;
        result.typeWord = key.typeWord;
        result.asset = AcquireAsset(key, false);
        result.status = result.asset ? 0 : 1;
        hold->GetResults().push_back(std::move(result));
    }
}

void AssetManager::PrecacheListedAssets()
{
    std::shared_ptr<Blob> blob;
    if (!LoadFileIntoBlob(kPreCacheListName, blob) || !blob)
        return;
    const uint32_t count = blob->GetSize() / 8;
    uint32_t cursor = 0;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        AssetKey key;
        if (!ReadBlobValue(*blob, cursor, key.number, ok) || !ReadBlobValue(*blob, cursor, key.typeWord, ok))
            break;
        AcquireAsset(key, true);
    }
}

void AssetManager::SelectFacetVariants(bool useVariants)
{
    {
        // Waits for every load in flight; the file system itself unmounts under its own lock.
        std::unique_lock contentLock(m_contentLock);
        for (size_t i = 0; i < kFacetVariantCount; ++i)
        {
            FileSystem::UnmountArchive(useVariants ? kFacetPlainNames[i] : kFacetVariantNames[i]);
            FileSystem::MountArchive(useVariants ? kFacetVariantNames[i] : kFacetPlainNames[i]);
        }
        m_facetVariants = useVariants;
    }
    ResetContent();
}

void AssetManager::ResetContent()
{
    std::unique_lock contentLock(m_contentLock);
    m_cache.Clear();
    if (AssetMap* map = AssetMap::Get())
        map->Load();
}

void AssetManager::Update()
{
    m_cache.Maintain();
}

void AssetManager::Shutdown()
{
    std::unique_lock contentLock(m_contentLock);
    m_cache.Clear();
    if (AssetMap* map = AssetMap::Get())
        map->ClearMappers();
    FileSystem::UnmountAllArchives();
    m_dictionary.clear();
    AssetMap::Destroy();
}

bool CreateAssetManager()
{
    if (s_assetManager == nullptr)
        s_assetManager = new AssetManager();
    return s_assetManager != nullptr;
}

AssetManager* GetAssetManager()
{
    return s_assetManager;
}

bool AssetManagerExists()
{
    return s_assetManager != nullptr;
}

void DestroyAssetManager()
{
    delete s_assetManager;
    s_assetManager = nullptr;
}

bool ReadBlobDictionaryString(const Blob& blob, uint32_t& cursor, std::string& out, bool& ok)
{
    uint32_t index = 0;
    if (!ReadBlobValue(blob, cursor, index, ok))
        return false;
    const AssetManager* manager = GetAssetManager();
    out = manager != nullptr ? manager->GetDictionaryString(index) : std::string();
    return true;
}
