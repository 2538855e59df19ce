// A batch of asset keys that a caller hands to AssetManager::FulfillRequests, and the one
// result per key that it appends, in key order.
#pragma once

#include "files/assets/AssetKey.h"

#include <memory>
#include <vector>

class IAsset;

struct AssetRequestResult
{
    uint32_t number = 0;
    uint32_t typeWord = 0;
    std::shared_ptr<IAsset> asset;
    int32_t status = 1; // 0 obtained, 1 not
};

class AssetRequest
{
public:
    virtual ~AssetRequest() = default;

    void AddKey(const AssetKey& key) { m_keys.push_back(key); }
    const std::vector<AssetKey>& GetKeys() const { return m_keys; }
    const std::vector<AssetRequestResult>& GetResults() const { return m_results; }
    std::vector<AssetRequestResult>& GetResults() { return m_results; }

private:
    std::vector<AssetKey> m_keys;
    std::vector<AssetRequestResult> m_results;
};

class ResourceRequest : public AssetRequest
{
};
