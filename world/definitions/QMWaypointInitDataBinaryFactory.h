// The factory of the waypoint initialisation data (resource type 21).
#pragma once

#include "files/assets/IResourceType.h"

class QMWaypointInitData;

class QMWaypointInitDataBinaryFactory final : public AssetFactory
{
public:
    // Empty without a record or for a version other than 2; otherwise the tables as far as the
    // record went.
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatPacked; }

    static constexpr uint16_t kVersion = 2;

    // What CreateAssetFromRecord does, with its ok flag: cleared by another version and by a
    // short record. Bytes after the last section are ignored.
    static std::shared_ptr<QMWaypointInitData> Read(const std::shared_ptr<Blob>& blob, bool& ok);
};
