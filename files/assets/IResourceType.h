// The interface that builds the assets of one resource type, the base of the game's binary
// factories, and the fallback that wraps a file's bytes in a BinaryAsset.
#pragma once

#include "files/assets/FileMapping.h"

#include <cstdint>
#include <memory>

class Blob;
class IAsset;

class IResourceType
{
public:
    virtual ~IResourceType() = default;
    // Builds the asset from the asset map's mapping (used when ReadsRecord is false).
    virtual std::shared_ptr<IAsset> CreateAsset(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                const FileMapping& mapping) = 0;
    // Builds the asset from the mapped file's bytes (used when ReadsRecord is true).
    virtual std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                          const std::shared_ptr<Blob>& blob) = 0;
    // kFormatRaw or kFormatPacked.
    virtual uint32_t GetFormat() const = 0;
    virtual bool ReadsRecord() const = 0;
};

class AssetFactory : public IResourceType
{
public:
    std::shared_ptr<IAsset> CreateAsset(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                        const FileMapping& mapping) override;
    bool ReadsRecord() const override { return true; }
};

class BinaryAssetResourceType final : public AssetFactory
{
public:
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatRaw; }
};
