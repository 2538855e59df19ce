// Source images as scratch Direct3D 9 textures through D3DX, made on the renderer's device and
// kept for the 21 most recently used sources, so that a second request for the same source,
// size and format costs nothing. Failures are kept too and answered again without a retry.
#pragma once

#include "platform/d3dx/ImageDecoder.h"

#include <cstdint>
#include <list>
#include <vector>

namespace plat::d3d9
{
class Device;
class Texture;
} // namespace plat::d3d9

namespace tessmor
{

class SourceTextureCache
{
public:
    static constexpr int kMaxEntries = 21;
    // The answer for a negative source or an entry without file data.
    static constexpr int32_t kNoData = 2;

    struct TextureItem
    {
        plat::d3d9::Texture* texture = nullptr;
        int32_t result = 0;
        int width = 0;
        int height = 0;
        int format = 0;
        plat::d3dx::ImageInfo info;
    };

    struct Entry
    {
        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        int32_t source = -1;
        std::vector<uint8_t> fileData;
        bool infoLoaded = false;
        plat::d3dx::ImageInfo info;
        int32_t infoResult = 0;
        std::vector<TextureItem> textures;
    };

    SourceTextureCache() = default;
    SourceTextureCache(const SourceTextureCache&) = delete;
    SourceTextureCache& operator=(const SourceTextureCache&) = delete;
    ~SourceTextureCache() = default;

    // The source's entry, moved to the newest end; made (evicting the oldest past 21) when missing.
    Entry* FindOrMake(int source);
    // 0 for success or the creation's result code; kNoData as above. -1 for width, height or format
    // takes the file's own. A referenced texture goes to `texture` (set to null first).
    int32_t GetTexture(int source, int width, int height, int format, plat::d3dx::ImageInfo* info,
                       plat::d3d9::Texture** texture);
    int32_t GetImageInfo(int source, plat::d3dx::ImageInfo* info);

    // The one way an entry receives its source file's bytes (makes the entry when missing).
    void SetFileData(int source, std::vector<uint8_t> bytes);
    // Textures are made on this device instead of the renderer's (null: the renderer's).
    void SetDevice(plat::d3d9::Device* device) { m_device = device; }

    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // The sources of the entries, oldest first.
    std::vector<int> Sources() const;

private:
    Entry* Find(int source);
    void LoadInfo(Entry& entry);
    plat::d3d9::Device* Device() const;

    std::list<Entry> m_entries;
    plat::d3d9::Device* m_device = nullptr;
};

// The process-wide cache: made when absent (answers whether it exists), destroyed, read.
bool OpenTextureCache();
void CloseTextureCache();
SourceTextureCache* GetTextureCache();

} // namespace tessmor
