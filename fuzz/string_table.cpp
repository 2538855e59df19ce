// Fuzzes the string-table readers: cache files taken as current, and UTF-16 source files with
// and without a fallback, all through an in-memory file set.
#include "core/text/StringTable.h"
#include "core/text/StringTableFiles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
class FuzzFiles final : public IStringTableFiles
{
public:
    std::map<std::string, std::vector<uint8_t>> files;

    bool FileExists(const std::string& name, int) override { return files.count(name) != 0; }
    uint32_t GetArchivedStamp(const std::string&) override { return 0; }
    bool ReadWholeFile(const std::string& name, int, std::vector<uint8_t>& bytes) override
    {
        const auto it = files.find(name);
        if (it == files.end() || it->second.empty())
            return false;
        bytes = it->second;
        return true;
    }
    bool WriteLooseFile(const std::string& name, const void* bytes, size_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        files[name].assign(p, p + size);
        return true;
    }
};

const std::vector<uint8_t> kSimpleSource = {0xFF, 0xFE, 'k', 0, '\t', 0, 'v', 0, '\n', 0};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t scenario = data[0] % 3;
    const std::vector<uint8_t> rest(data + 1, data + size);
    FuzzFiles files;
    const char* fallback = "";
    if (scenario == 0)
    {
        // The input is a cache file with stamps 0, as a loose source gives.
        files.files["table.txt"] = kSimpleSource;
        files.files["table.bin"] = rest;
    }
    else if (scenario == 1)
    {
        files.files["table.txt"] = rest;
    }
    else
    {
        const size_t half = rest.size() / 2;
        files.files["table.txt"].assign(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(half));
        files.files["fallback.txt"].assign(rest.begin() + static_cast<ptrdiff_t>(half), rest.end());
        fallback = "fallback.txt";
    }
    StringTable table("table.txt", fallback, "table.bin", &files);
    if (table.Load(true))
    {
        size_t sum = 0;
        for (uint32_t i = 0; i <= table.GetCount(); ++i)
        {
            for (const char16_t* t = table.GetEntryText(i); *t; ++t)
                sum += *t;
            for (const char* k = table.GetEntryKey(i); *k; ++k)
                sum += static_cast<unsigned char>(*k);
        }
        table.CopyStringToBuffer(0);
        volatile size_t sink = sum;
        (void)sink;
    }
    return 0;
}
