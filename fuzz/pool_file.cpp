// Fuzz target: a circular pool file from arbitrary bytes, opened, searched and written to.
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "files/fs/FileLog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    if (size > (1u << 20))
        return 0;
    static const std::string path = "/tmp/fuzz_pool_file_" + std::to_string(getpid()) + ".qmd";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CircularPoolMemoryMappedFile pool(path.c_str());
    if (pool.Open() == nullptr)
        return 0;
    uint64_t checksum = 0;
    for (int32_t key = -1; key < 8; ++key)
    {
        int32_t length = 0;
        if (const uint8_t* record = pool.GetRecord(key, &length))
        {
            for (int32_t i = 0; i < length; ++i)
                checksum += record[i];
        }
    }
    std::vector<uint8_t> payload(size, 0x5a);
    for (int32_t key = 0; key < 12; ++key)
    {
        const int32_t length = static_cast<int32_t>((key * 37 + size / 3) % (size + 1));
        pool.PutRecord(key % 5, payload.data(), length);
    }
    pool.Close();
    return checksum == 0xffffffffffffffffull ? 1 : 0;
}
