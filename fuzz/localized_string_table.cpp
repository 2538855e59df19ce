// Fuzz target: arbitrary bytes as a localized string table record, and as one UTF-8 text for
// the decoder.
#include "files/assets/Blob.h"
#include "files/assets/LocalizedStringFactory.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto blob = std::make_shared<Blob>();
    if (size > 0)
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "fuzz"));
        std::memcpy(copy, data, size);
        blob->Assign(copy, static_cast<uint32_t>(size));
    }
    LocalizedStringFactory factory;
    const auto asset = factory.CreateAssetFromRecord(15, 1, 15u << 24, blob);
    if (const auto* table = dynamic_cast<const LocalizedStringTableAsset*>(asset.get()))
    {
        table->GetMemorySize();
        table->FindString(0);
    }

    // The decoder on an exact-size copy, so that a read past the text is caught.
    std::vector<uint8_t> text(data, data + size);
    std::vector<char16_t> units(size + 1);
    LocalizedStringFactory::DecodeUtf8(units.data(), text.data(), static_cast<uint32_t>(text.size()));
    return 0;
}
