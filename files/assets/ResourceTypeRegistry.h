// Per resource type id, the stack of registered handlers (the last registered is active), with
// one BinaryAssetResourceType serving every type that has none.
#pragma once

#include "files/assets/IResourceType.h"

#include <array>
#include <deque>
#include <memory>

class ResourceTypeRegistry
{
public:
    ResourceTypeRegistry();

    void Register(uint8_t typeId, std::shared_ptr<IResourceType> handler);
    // The active handler, or the fallback; never null.
    IResourceType* Get(uint8_t typeId) const;
    size_t HandlerCount(uint8_t typeId) const;
    // Pops the active handler when it reads the raw format; false when the type has no stack.
    bool DropRawTop(uint8_t typeId);

    bool ReadsRecord(uint8_t typeId) const { return Get(typeId)->ReadsRecord(); }
    uint32_t GetFormat(uint8_t typeId) const { return Get(typeId)->GetFormat(); }
    std::shared_ptr<IAsset> CreateAsset(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                        const FileMapping& mapping) const
    {
        return Get(typeId)->CreateAsset(typeId, number, typeWord, mapping);
    }
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) const
    {
        return Get(typeId)->CreateAssetFromRecord(typeId, number, typeWord, blob);
    }
    void Clear();

private:
    // A type id is one byte, so a direct table serves as the map; a null slot has no stack.
    std::array<std::unique_ptr<std::deque<std::shared_ptr<IResourceType>>>, 256> m_stacks;
    std::shared_ptr<BinaryAssetResourceType> m_fallback;
};
