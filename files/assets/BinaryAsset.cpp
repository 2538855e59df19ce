// The bytes-only asset.
#include "files/assets/BinaryAsset.h"

#include "files/assets/Blob.h"

BinaryAsset::BinaryAsset(std::shared_ptr<Blob> blob) : m_blob(std::move(blob)) {}

BinaryAsset::~BinaryAsset() = default;

uint32_t BinaryAsset::GetMemorySize() const
{
    return m_blob ? m_blob->GetSize() : 0;
}

const uint8_t* BinaryAsset::GetData() const
{
    return m_blob ? m_blob->GetData() : nullptr;
}
