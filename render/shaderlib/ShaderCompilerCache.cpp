// The compiled-shader cache beside each source (path + ".cache"), little-endian:
//   header: "hSvC", 10, 34, source hash, slot count N, used slots, program count M, constant-name
//           count K, offset of the first constant-name record (nine 32-bit words, 36 bytes);
//   N slots of 12 bytes (key low, key high, value); M record offsets; M record hashes;
//   the M program records back to back in index order; zero bytes to a multiple of 4;
//   K constant-name records of 10 bytes (distance to the name, register kind, largest register
//   count) and the K zero-terminated names.
// The file comes from a folder the user can write to, so all of it is checked before any of it is
// used; a file with any fault is stale, exactly as one written for another version of the source.
#include "render/shaderlib/ShaderCompiler.h"

#include "render/shaderlib/ShaderFileSearch.h"
#include "render/shaderlib/ShaderProgramRecords.h"

#include <cstring>

using shaderlib::PutU16;
using shaderlib::PutU32;
using shaderlib::ReadU16;
using shaderlib::ReadU32;

namespace
{

constexpr uint32_t kCacheMagic = 0x43765368u; // "hSvC" on disk
constexpr uint32_t kCacheWord1 = 10;
constexpr uint32_t kCacheWord2 = 34;
constexpr size_t kHeaderBytes = 36;
constexpr size_t kSlotBytes = 12;
constexpr size_t kNameRecordBytes = 10;

std::string CachePath(const std::string& sourcePath)
{
    return sourcePath + ".cache";
}

} // namespace

bool ShaderCompiler::LoadCache()
{
    if (IsLoaded())
    {
        return true;
    }
    m_sourceHash = 0;
    m_permutationCount = 1;
    m_skipInvalid = false;
    if (!Preprocess(0, m_sourcePath) || m_targets.empty())
    {
        Reset();
        NotifyUsers();
        return false;
    }
    std::vector<uint8_t> file;
    const bool accepted = m_files != nullptr &&
                          m_files->ReadShaderInputFile(CachePath(m_sourcePath), kMaxCacheBytes, file) &&
                          file.size() <= kMaxCacheBytes && AdoptCache(std::move(file));
    if (!accepted)
    {
        StartEmpty();
    }
    NotifyUsers();
    return true;
}

void ShaderCompiler::StartEmpty()
{
    m_cacheBuffer = {};
    m_slots.assign(kFreshSlotCount, Slot{});
    m_usedSlots = 0;
    m_programs.clear();
    m_programHashes.clear();
    m_constants.clear();
    m_dirty = true;
}

bool ShaderCompiler::AdoptCache(std::vector<uint8_t>&& file)
{
    const size_t size = file.size();
    const uint8_t* p = file.data();
    if (size <= kHeaderBytes || ReadU32(p) != kCacheMagic || ReadU32(p + 4) != kCacheWord1 ||
        ReadU32(p + 8) != kCacheWord2 || ReadU32(p + 12) != m_sourceHash)
    {
        return false;
    }
    const uint32_t slotCount = ReadU32(p + 16);
    const uint32_t usedSlots = ReadU32(p + 20);
    const uint32_t programCount = ReadU32(p + 24);
    const uint32_t nameCount = ReadU32(p + 28);
    const uint32_t nameOffset = ReadU32(p + 32);
    const uint64_t offsetsAt = kHeaderBytes + uint64_t{kSlotBytes} * slotCount;
    const uint64_t hashesAt = offsetsAt + uint64_t{4} * programCount;
    const uint64_t recordsAt = hashesAt + uint64_t{4} * programCount;
    if (slotCount == 0 || recordsAt > size || nameCount > kMaxConstantNames ||
        usedSlots > slotCount - slotCount / 4 - 1)
    {
        return false;
    }
    if (nameOffset < recordsAt || nameOffset > size ||
        uint64_t{nameCount} * kNameRecordBytes > size - nameOffset)
    {
        return false;
    }

    // Slots: program indices within the file, keys within the parameters, the used count exact
    // (so that probing always meets an empty slot).
    std::vector<Slot> slots(slotCount);
    uint32_t taken = 0;
    for (uint32_t i = 0; i < slotCount; ++i)
    {
        const uint8_t* slot = p + kHeaderBytes + kSlotBytes * i;
        const uint64_t key = ReadU32(slot) | uint64_t{ReadU32(slot + 4)} << 32;
        const auto value = static_cast<int32_t>(ReadU32(slot + 8));
        if (key == ~0ull)
        {
            continue;
        }
        if (key >= m_permutationCount || value < kSlotFailed || value >= static_cast<int64_t>(programCount))
        {
            return false;
        }
        slots[i] = Slot{key, value};
        ++taken;
    }
    if (taken != usedSlots)
    {
        return false;
    }

    // Constant names: known kinds, counts that fit a record, names terminated inside the file.
    const uint64_t namesAt = nameOffset + uint64_t{kNameRecordBytes} * nameCount;
    std::vector<ShaderConstantInfo> names(nameCount);
    for (uint32_t i = 0; i < nameCount; ++i)
    {
        const uint8_t* record = p + nameOffset + kNameRecordBytes * i;
        const uint64_t nameAt = nameOffset + uint64_t{kNameRecordBytes} * i + ReadU32(record);
        const uint32_t kind = ReadU32(record + 4);
        const uint32_t count = ReadU16(record + 8);
        if (kind < kShaderConstantBool || kind > kShaderConstantSampler || count == 0 ||
            count > kMaxRegisterField || nameAt < namesAt || nameAt >= size)
        {
            return false;
        }
        const void* end = std::memchr(p + nameAt, '\0', size - nameAt);
        if (end == nullptr)
        {
            return false;
        }
        names[i].owner = this;
        names[i].name.assign(reinterpret_cast<const char*>(p + nameAt),
                             static_cast<const uint8_t*>(end) - (p + nameAt));
        names[i].kind = static_cast<int32_t>(kind);
        names[i].registerCount = count;
    }

    // Records: back to back in index order from the end of the hashes, each one whole before the
    // names, checked as a stored program is, with its stored hash.
    struct Place
    {
        size_t offset;
        size_t size;
        uint32_t hash;
    };
    std::vector<Place> places;
    places.reserve(programCount);
    uint64_t expected = recordsAt;
    for (uint32_t i = 0; i < programCount; ++i)
    {
        const uint32_t offset = ReadU32(p + offsetsAt + 4 * i);
        if (offset != expected || uint64_t{offset} + shaderlib::kRecordHeaderBytes > nameOffset)
        {
            return false;
        }
        const uint8_t* record = p + offset;
        const uint64_t recordSize = shaderlib::kRecordHeaderBytes + 3ull * record[6] + ReadU16(record + 4);
        if (offset + recordSize > nameOffset || ReadU32(record) != i ||
            !shaderlib::CheckProgramRecord(record, recordSize, m_targetKind, names))
        {
            return false;
        }
        const uint32_t hash = ReadU32(p + hashesAt + 4 * i);
        if (hash != shaderlib::HashProgramRecord(record, recordSize))
        {
            return false;
        }
        places.push_back({offset, static_cast<size_t>(recordSize), hash});
        expected = offset + recordSize;
    }
    if (((expected + 3) & ~uint64_t{3}) != nameOffset)
    {
        return false;
    }

    m_cacheBuffer = std::move(file);
    m_slots = std::move(slots);
    m_usedSlots = usedSlots;
    m_constants = std::move(names);
    m_programs.clear();
    m_programHashes.clear();
    for (size_t i = 0; i < places.size(); ++i)
    {
        Program program;
        program.record = m_cacheBuffer.data() + places[i].offset;
        program.size = places[i].size;
        program.hash = places[i].hash;
        m_programs.push_back(std::move(program));
        m_programHashes.emplace(places[i].hash, static_cast<int32_t>(i));
    }
    m_dirty = false;
    return true;
}

bool ShaderCompiler::SaveCache()
{
    if (!IsLoaded() || m_files == nullptr)
    {
        return false;
    }
    const auto slotCount = static_cast<uint32_t>(m_slots.size());
    const auto programCount = static_cast<uint32_t>(m_programs.size());
    const auto nameCount = static_cast<uint32_t>(m_constants.size());

    std::vector<uint8_t> image;
    PutU32(image, kCacheMagic);
    PutU32(image, kCacheWord1);
    PutU32(image, kCacheWord2);
    PutU32(image, m_sourceHash);
    PutU32(image, slotCount);
    PutU32(image, m_usedSlots);
    PutU32(image, programCount);
    PutU32(image, 0); // words 7 and 8 once the names' place is known
    PutU32(image, 0);
    for (const Slot& slot : m_slots)
    {
        const Slot written = slot.IsEmpty() ? Slot{} : slot;
        PutU32(image, static_cast<uint32_t>(written.key));
        PutU32(image, static_cast<uint32_t>(written.key >> 32));
        PutU32(image, static_cast<uint32_t>(written.value));
    }
    const size_t offsetsAt = image.size();
    image.resize(image.size() + 8 * size_t{programCount}, 0);
    for (uint32_t i = 0; i < programCount; ++i)
    {
        const Program& program = m_programs[i];
        shaderlib::SetU32(image.data() + offsetsAt + 4 * i, static_cast<uint32_t>(image.size()));
        shaderlib::SetU32(image.data() + offsetsAt + 4 * (size_t{programCount} + i), program.hash);
        image.insert(image.end(), program.record, program.record + program.size);
    }
    while (image.size() % 4 != 0)
    {
        image.push_back(0);
    }
    shaderlib::SetU32(image.data() + 28, nameCount);
    shaderlib::SetU32(image.data() + 32, static_cast<uint32_t>(image.size()));
    size_t namesWritten = 0;
    for (uint32_t i = 0; i < nameCount; ++i)
    {
        PutU32(image, static_cast<uint32_t>((nameCount - i) * kNameRecordBytes + namesWritten));
        PutU32(image, static_cast<uint32_t>(m_constants[i].kind));
        PutU16(image, m_constants[i].registerCount);
        namesWritten += m_constants[i].name.size() + 1;
    }
    for (const ShaderConstantInfo& info : m_constants)
    {
        image.insert(image.end(), info.name.begin(), info.name.end());
        image.push_back(0);
    }
    if (!m_files->WriteShaderOutputFile(CachePath(m_sourcePath), image.data(), image.size()))
    {
        return false;
    }
    m_dirty = false;
    return true;
}
