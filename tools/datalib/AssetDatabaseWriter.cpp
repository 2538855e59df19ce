// Asset database files for tests, benchmarks and fuzz seeds.
#include "tools/datalib/AssetDatabaseWriter.h"

#include <cstring>

namespace
{
constexpr uint32_t kAssetDbHeaderSize = 828;
constexpr uint32_t kAssetDbDescriptorCount = 68;

void PutAssetDbWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at + 0] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    bytes[at + 2] = static_cast<uint8_t>(value >> 16);
    bytes[at + 3] = static_cast<uint8_t>(value >> 24);
}
} // namespace

AssetDatabaseWriter::AssetDatabaseWriter(AssetDatabaseWriterOptions options) : m_options(options) {}

int32_t AssetDatabaseWriter::AddSource(uint8_t kind, uint16_t zone, const std::string& name, uint16_t number)
{
    std::vector<uint8_t> key(name.size() + 7, 0);
    key[0] = static_cast<uint8_t>(number);
    key[1] = static_cast<uint8_t>(number >> 8);
    key[2] = static_cast<uint8_t>(zone);
    key[3] = static_cast<uint8_t>(zone >> 8);
    key[4] = kind;
    std::memcpy(key.data() + 5, name.data(), name.size());
    m_keys.push_back(std::move(key));
    return static_cast<int32_t>(m_keys.size() - 1);
}

int32_t AssetDatabaseWriter::AddString(const std::string& text)
{
    m_strings.push_back(text);
    return static_cast<int32_t>(m_strings.size() - 1);
}

int32_t AssetDatabaseWriter::AddRecord(int descriptor, std::vector<uint8_t> record)
{
    auto& table = m_tables[descriptor];
    table.push_back(std::move(record));
    return static_cast<int32_t>(table.size() - 1);
}

int32_t AssetDatabaseWriter::AddTexturePair(int32_t key0, int32_t first, int32_t second)
{
    return AddRecord(8, MakeAssetRecord(60, {{0, static_cast<uint32_t>(key0)},
                                             {4, static_cast<uint32_t>(first)},
                                             {8, static_cast<uint32_t>(second)}}));
}

std::vector<uint8_t> AssetDatabaseWriter::Build() const
{
    std::vector<uint8_t> bytes(kAssetDbHeaderSize, 0);
    auto align = [&]
    {
        if (m_options.alignTables)
            bytes.resize((bytes.size() + 3) & ~static_cast<size_t>(3), 0);
    };
    auto describe = [&](int descriptor, size_t count, size_t offset)
    {
        if (count == 0)
            return;
        PutAssetDbWord(bytes, 12 + 12 * static_cast<size_t>(descriptor), static_cast<uint32_t>(count));
        PutAssetDbWord(bytes, 16 + 12 * static_cast<size_t>(descriptor), static_cast<uint32_t>(offset));
    };

    describe(0, m_keys.size(), bytes.size());
    for (const auto& key : m_keys)
        bytes.insert(bytes.end(), key.begin(), key.end());
    if (!m_strings.empty())
    {
        align();
        describe(1, m_strings.size(), bytes.size());
        for (const std::string& text : m_strings)
        {
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
    }
    for (const auto& [descriptor, records] : m_tables)
    {
        if (records.empty() || descriptor < 2 || descriptor >= static_cast<int>(kAssetDbDescriptorCount))
            continue;
        align();
        describe(descriptor, records.size(), bytes.size());
        for (const auto& record : records)
            bytes.insert(bytes.end(), record.begin(), record.end());
    }

    PutAssetDbWord(bytes, 0, m_options.magic);
    PutAssetDbWord(bytes, 4, m_options.version);
    PutAssetDbWord(bytes, 8,
                   m_options.totalSizeOverride != 0 ? m_options.totalSizeOverride
                                                    : static_cast<uint32_t>(bytes.size()));
    return bytes;
}

std::vector<uint8_t> MakeAssetRecord(size_t size, const std::vector<std::pair<uint32_t, uint32_t>>& words)
{
    std::vector<uint8_t> record(size, 0);
    for (const auto& [word, value] : words)
    {
        if ((word + 1) * 4 <= size)
            PutAssetDbWord(record, word * 4, value);
    }
    return record;
}

std::vector<uint8_t> MakeExampleAssetDatabase()
{
    AssetDatabaseWriter writer;
    writer.AddSource(2, 0, "a.dds");
    writer.AddSource(2, 0, "b.dds");
    writer.AddString("default");
    writer.AddTexturePair(-1, 0, 1);
    return writer.Build();
}

std::vector<uint8_t> MakeEmptyAssetDatabase()
{
    return AssetDatabaseWriter().Build();
}
