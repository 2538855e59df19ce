// Texture assets (resource types 1, 8, 22 and 26): one engine source texture per asset, built
// from the asset's file name rather than from a record.
#pragma once

#include "engine/core/NiPointer.h"
#include "files/assets/IAsset.h"
#include "files/assets/IResourceType.h"

class NiSourceTexture;

class QMTextureData final : public IAsset
{
public:
    explicit QMTextureData(NiSourceTexture* texture);
    ~QMTextureData() override;

    // 8 without a texture, 76 without pixels, otherwise 76 and the pixels' first level.
    uint32_t GetMemorySize() const override;
    // Only once nothing but the asset holds the texture.
    bool CanRelease() const override;

    NiSourceTexture* GetTexture() const;

private:
    NiPointer<NiSourceTexture> m_texture;
};

class QMTextureFactory final : public AssetFactory
{
public:
    std::shared_ptr<IAsset> CreateAsset(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                        const FileMapping& mapping) override;
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>&) override
    {
        return nullptr;
    }
    uint32_t GetFormat() const override { return kFormatPacked; }
    bool ReadsRecord() const override { return false; }
};
