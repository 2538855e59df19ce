// Fuzz target: arbitrary bytes as a facet definition (first byte even) or a sector (odd), read
// by their factories, with the queries of what was built run over it.
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "world/data/QMFacetDefinition.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"
#include "world/data/QMSectorClientInstance.h"
#include "world/data/QMSectorInstanceBinaryFactory.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    auto blob = std::make_shared<Blob>();
    if (size > 1)
    {
        // An exact-size copy, so that a read past the record is caught.
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size - 1, "fuzz"));
        std::memcpy(copy, data + 1, size - 1);
        blob->Assign(copy, static_cast<uint32_t>(size - 1));
    }
    if (data[0] % 2 == 0)
    {
        QMFacetDefinitionBinaryFactory factory;
        const auto facet =
            std::dynamic_pointer_cast<QMFacetDefinition>(factory.CreateAssetFromRecord(23, 0, 0, blob));
        if (facet != nullptr)
        {
            for (uint32_t area = 0; area <= facet->GetAreaCount(); ++area)
            {
                bool ok = false;
                uint32_t a = 0, b = 0, c = 0, d = 0;
                facet->GetAreaBounds(ok, area, a, b, c, d);
                facet->GetAreaRect(ok, area, 0, a, b, c, d);
                facet->GetAreaMapIndex(area);
            }
            facet->GetMemorySize();
        }
        return 0;
    }
    QMSectorInstanceBinaryFactory factory;
    const auto sector =
        std::dynamic_pointer_cast<QMSectorClientInstance>(factory.CreateAssetFromRecord(9, 0, 0, blob));
    if (sector != nullptr)
    {
        for (int32_t i = -1; i <= 64; ++i)
        {
            int8_t z = 0;
            uint32_t tile = 0;
            sector->GetSquareData(i, -1, z, tile);
            sector->GetSquareData(i, 64, z, tile);
            sector->GetSquareData(-1, i, z, tile);
            sector->GetSquareData(64, i, z, tile);
        }
        sector->GetMemorySize();
    }
    return 0;
}
