// An asset that is nothing but its file's bytes: what a type without a factory yields.
#pragma once

#include "files/assets/IAsset.h"

#include <memory>

class Blob;

class BinaryAsset : public IAsset
{
public:
    explicit BinaryAsset(std::shared_ptr<Blob> blob);
    uint32_t GetMemorySize() const override;
    ~BinaryAsset() override;
    const uint8_t* GetData() const;
    const std::shared_ptr<Blob>& GetBlob() const { return m_blob; }

private:
    std::shared_ptr<Blob> m_blob;
};
