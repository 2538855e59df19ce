// Fuzz target: arbitrary bytes as a multi disk cache file, opened as the pool, searched for a
// few serials whose payloads are decoded as designs, then stored to and searched again.
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "files/fs/FileLog.h"
#include "world/multis/MultiTemplates.h"
#include "world/multis/QMMultiStatics.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
uint64_t DecodeAll(CircularPoolMemoryMappedFile& pool)
{
    uint64_t sum = 0;
    for (int32_t key = -1; key < 6; ++key)
    {
        int32_t length = 0;
        bool damaged = false;
        const uint8_t* record = pool.GetRecord(key, &length, &damaged);
        if (record == nullptr || length < 0)
            continue;
        std::vector<uint8_t> copy(record, record + length);
        uint32_t version = 0;
        std::vector<MultiComponent> components;
        if (DecodeCachedMultiDesign(copy.data(), copy.size(), version, components))
            sum += version + components.size();
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    if (size > (1u << 20))
        return 0;
    static const std::string path = "/tmp/fuzz_multi_cache_" + std::to_string(getpid()) + ".qmd";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CircularPoolMemoryMappedFile pool(path.c_str());
    if (pool.Open() == nullptr)
        return 0;
    uint64_t sum = DecodeAll(pool);
    for (uint32_t serial = 0; serial < 6; ++serial)
    {
        const std::vector<MultiComponent> components(serial * 3, MultiComponent{0x6E, 1, -1, 2});
        const std::vector<uint8_t> payload = EncodeCachedMultiDesign(serial, components);
        pool.PutRecord(static_cast<int32_t>(serial % 4), payload.data(),
                       static_cast<int32_t>(payload.size()));
    }
    sum += DecodeAll(pool);
    pool.Close();
    return sum == 0xffffffffffffffffull ? 1 : 0;
}
