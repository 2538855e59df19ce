// Builds a language's LocalizedStringTableAsset from its record (resource type 15): a 6-byte
// head, then entries of string id, one unused byte, a 16-bit byte length and UTF-8 text.
#pragma once

#include "files/assets/IResourceType.h"

#include <cstdint>

class LocalizedStringFactory : public AssetFactory
{
public:
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t number, uint32_t typeWord,
                                                  const std::shared_ptr<Blob>& blob) override;
    uint32_t GetFormat() const override { return kFormatRaw; }

    // Decodes `length` bytes of UTF-8 into 16-bit units, one per character, and terminates
    // them; `destination` holds at least length + 1 units. An embedded 0 byte ends the text,
    // and a character whose continuation bytes lie past the length is dropped. Answers the
    // number of units written before the terminator.
    static uint32_t DecodeUtf8(char16_t* destination, const uint8_t* text, uint32_t length);
};
