// Scene-file reading and writing, the class registry and the post-process list.
#include "engine/core/NiStream.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiSemaphore.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTexturePalette.h"
#include "engine/core/NiThread.h"
#include "engine/core/NiThreadProcedure.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

const char* const NiStream::kHeaderText = "Lodestar File Format, Version 20.3.0.9";

namespace
{
constexpr uint32_t kVersionByteOrder = 0x14000003;   // 20.0.0.3
constexpr uint32_t kVersionUserVersion = 0x0A000108; // 10.0.1.8
constexpr uint32_t kVersionSizes = 0x14020005;       // 20.2.0.5
constexpr uint32_t kVersionStrings = 0x14010001;     // 20.1.0.1
constexpr uint16_t kSkippableBit = 0x8000;
constexpr uint32_t kRegistryBucketCount = 59;

struct RegistryEntry
{
    const char* m_name;
    NiStream::CreateFunction m_create;
    RegistryEntry* m_next;
};

RegistryEntry** s_registryBuckets = nullptr;
std::vector<NiStream::PostProcessFunction>* s_postProcess = nullptr;
uint32_t s_postProcessCount = 0;
std::atomic<bool> s_strictEndian{false};
// Serialises the emptying of object tables with other users of loaded objects.
std::recursive_mutex s_streamLock;

uint32_t HashName(const char* name)
{
    uint32_t h = 0;
    for (const char* c = name; *c != '\0'; ++c)
    {
        h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
    }
    return h % kRegistryBucketCount;
}

void CopyPath(char* dest, const char* source)
{
    std::strncpy(dest, source, NiStream::kMaxPath - 1);
    dest[NiStream::kMaxPath - 1] = '\0';
}
} // namespace

// What the caller and the loading thread share besides the state: the completion semaphore, and
// the lock and condition on which a paused load waits, so that a resume is never lost.
struct NiStream::BackgroundControl
{
    NiSemaphore m_completion{0, 1};
    std::mutex m_mutex;
    std::condition_variable m_stateChanged;
};

class NiStream::BackgroundLoadProcedure : public NiThreadProcedure
{
public:
    explicit BackgroundLoadProcedure(NiStream& stream) : m_stream(stream) {}
    uint32_t ThreadProcedure(NiThread*) override
    {
        m_stream.RunBackgroundLoad();
        return 0;
    }

private:
    NiStream& m_stream;
};

NiStream::NiStream() : m_searchPath(new NiSearchPath), m_spTexturePalette(new NiTexturePalette)
{
    m_groups.push_back(nullptr);
}

void NiStream::SetSearchPath(NiSearchPath* searchPath)
{
    if (searchPath != nullptr && searchPath != m_searchPath)
    {
        delete m_searchPath;
        m_searchPath = searchPath;
    }
}

NiTexturePalette* NiStream::GetTexturePalette() const
{
    return m_spTexturePalette;
}

void NiStream::SetTexturePalette(NiTexturePalette* palette)
{
    std::lock_guard<std::recursive_mutex> lock(s_streamLock);
    m_spTexturePalette = palette;
}

NiStream::~NiStream()
{
    // A load still running on its thread uses this object: end it first.
    if (m_thread != nullptr)
    {
        BackgroundLoadCancel();
        BackgroundLoadFinish();
    }
    std::lock_guard<std::recursive_mutex> lock(s_streamLock);
    ClearTables();
    m_topObjects.clear();
    m_strings.clear();
    FreeGroups();
    delete m_searchPath;
}

// ---------------------------------------------------------------------------------------------
// Errors and versions

void NiStream::SetError(uint32_t code, const char* text)
{
    m_lastError = code;
    CopyPath(m_lastErrorMessage, text);
}

void NiStream::ResetLastError()
{
    m_lastError = STREAM_OKAY;
    m_lastErrorMessage[0] = '\0';
}

bool NiStream::GetStrictEndianMode()
{
    return s_strictEndian.load();
}

void NiStream::SetStrictEndianMode(bool strict)
{
    s_strictEndian = strict;
}

uint32_t NiStream::GetVersionFromString(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    char buffer[16];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    uint32_t version = 0;
    int shift = 24;
    char* part = buffer;
    while (part != nullptr && shift >= 0)
    {
        char* dot = std::strchr(part, '.');
        if (dot != nullptr)
        {
            *dot = '\0';
        }
        version |= (static_cast<uint32_t>(std::atoi(part)) & 0xFF) << shift;
        shift -= 8;
        part = dot != nullptr ? dot + 1 : nullptr;
    }
    return version;
}

// ---------------------------------------------------------------------------------------------
// Class registry and post-process list

void NiStream::CreateRegistry()
{
    if (s_registryBuckets == nullptr)
    {
        s_registryBuckets = new RegistryEntry*[kRegistryBucketCount]();
    }
    if (s_postProcess == nullptr)
    {
        s_postProcess = new std::vector<PostProcessFunction>();
        s_postProcessCount = 0;
    }
}

void NiStream::DestroyRegistry()
{
    if (s_registryBuckets != nullptr)
    {
        for (uint32_t i = 0; i < kRegistryBucketCount; ++i)
        {
            for (RegistryEntry* entry = s_registryBuckets[i]; entry != nullptr;)
            {
                RegistryEntry* next = entry->m_next;
                delete entry;
                entry = next;
            }
        }
        delete[] s_registryBuckets;
        s_registryBuckets = nullptr;
    }
    delete s_postProcess;
    s_postProcess = nullptr;
    s_postProcessCount = 0;
}

void NiStream::RegisterLoader(const char* className, CreateFunction function)
{
    if (s_registryBuckets == nullptr || className == nullptr)
    {
        return;
    }
    const uint32_t bucket = HashName(className);
    for (RegistryEntry* entry = s_registryBuckets[bucket]; entry != nullptr; entry = entry->m_next)
    {
        if (std::strcmp(entry->m_name, className) == 0)
        {
            entry->m_create = function;
            return;
        }
    }
    s_registryBuckets[bucket] = new RegistryEntry{className, function, s_registryBuckets[bucket]};
}

void NiStream::UnregisterLoader(const char* className)
{
    if (s_registryBuckets == nullptr || className == nullptr)
    {
        return;
    }
    RegistryEntry** link = &s_registryBuckets[HashName(className)];
    for (RegistryEntry* entry = *link; entry != nullptr; link = &entry->m_next, entry = *link)
    {
        if (std::strcmp(entry->m_name, className) == 0)
        {
            *link = entry->m_next;
            delete entry;
            return;
        }
    }
}

bool NiStream::GetCreateFunction(const char* className, CreateFunction& function)
{
    if (s_registryBuckets == nullptr || className == nullptr)
    {
        return false;
    }
    for (RegistryEntry* entry = s_registryBuckets[HashName(className)]; entry != nullptr;
         entry = entry->m_next)
    {
        if (std::strcmp(entry->m_name, className) == 0)
        {
            function = entry->m_create;
            return true;
        }
    }
    return false;
}

uint32_t NiStream::RegisterPostProcessFunction(PostProcessFunction function)
{
    if (function == nullptr || s_postProcess == nullptr)
    {
        return kNullLinkID;
    }
    for (size_t i = 0; i < s_postProcess->size(); ++i)
    {
        if ((*s_postProcess)[i] == nullptr)
        {
            (*s_postProcess)[i] = function;
            ++s_postProcessCount;
            return static_cast<uint32_t>(i);
        }
    }
    s_postProcess->push_back(function);
    ++s_postProcessCount;
    return static_cast<uint32_t>(s_postProcess->size() - 1);
}

NiStream::PostProcessFunction NiStream::RemovePostProcessFunction(uint32_t slot)
{
    if (s_postProcess == nullptr || slot >= s_postProcess->size())
    {
        return nullptr;
    }
    PostProcessFunction function = (*s_postProcess)[slot];
    if (function != nullptr)
    {
        (*s_postProcess)[slot] = nullptr;
        --s_postProcessCount;
    }
    if (slot + 1 == s_postProcess->size())
    {
        s_postProcess->pop_back();
    }
    return function;
}

void NiStream::UnregisterPostProcessFunction(PostProcessFunction function)
{
    if (s_postProcess == nullptr || function == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < s_postProcess->size(); ++i)
    {
        if ((*s_postProcess)[i] == function)
        {
            RemovePostProcessFunction(static_cast<uint32_t>(i));
            return;
        }
    }
}

uint32_t NiStream::GetPostProcessFunctionSize()
{
    return s_postProcess != nullptr ? static_cast<uint32_t>(s_postProcess->size()) : 0;
}

uint32_t NiStream::GetPostProcessFunctionCount()
{
    return s_postProcessCount;
}

NiStream::PostProcessFunction NiStream::GetPostProcessFunctionAt(uint32_t slot)
{
    return s_postProcess != nullptr && slot < s_postProcess->size() ? (*s_postProcess)[slot] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Top-level objects and tables

void NiStream::InsertObject(NiObject* object)
{
    m_topObjects.emplace_back(object);
}

void NiStream::RemoveObject(NiObject* object)
{
    for (auto it = m_topObjects.begin(); it != m_topObjects.end(); ++it)
    {
        if (*it == object)
        {
            m_topObjects.erase(it);
            return;
        }
    }
}

void NiStream::RemoveAllObjects()
{
    std::lock_guard<std::recursive_mutex> lock(s_streamLock);
    m_topObjects.clear();
    m_strings.clear();
    std::fill(m_objectSizes.begin(), m_objectSizes.end(), 0u);
}

NiObject* NiStream::GetObjectAt(uint32_t index) const
{
    return index < m_topObjects.size() ? static_cast<NiObject*>(m_topObjects[index]) : nullptr;
}

void NiStream::ClearTables()
{
    std::lock_guard<std::recursive_mutex> lock(s_streamLock);
    m_objects.clear();
    m_objects.shrink_to_fit();
    m_linkIDs.clear();
    m_linkIDCursor = 0;
    m_linkCounts.clear();
    m_linkCountCursor = 0;
    m_saveMap.clear();
    m_saveGroups.clear();
    m_uncountedLinks.clear();
    // Blocks no object took a share of are not kept past the load.
    for (size_t i = 1; i < m_groups.size(); ++i)
    {
        NiObjectGroup* group = m_groups[i];
        if (group != nullptr && group->m_uiRefCount == 0)
        {
            group->ReleaseFromStream();
            m_groups[i] = nullptr;
        }
    }
}

void NiStream::FreeGroups()
{
    for (size_t i = 1; i < m_groups.size(); ++i)
    {
        if (m_groups[i] != nullptr)
        {
            m_groups[i]->ReleaseFromStream();
        }
    }
    m_groups.assign(1, nullptr);
}

void* NiObjectGroup::Allocate(uint32_t bytes, uint32_t alignment)
{
    if (m_pvBuffer == nullptr || alignment == 0 || (alignment & (alignment - 1)) != 0)
    {
        return nullptr;
    }
    const uint64_t mask = static_cast<uint64_t>(alignment) - 1;
    const uint64_t start = (static_cast<uint64_t>(GetUsedBytes()) + mask) & ~mask;
    if (start > m_uiSize || bytes > m_uiSize - start)
    {
        return nullptr;
    }
    char* memory = static_cast<char*>(m_pvBuffer) + static_cast<size_t>(start);
    m_pvFree = memory + bytes;
    ++m_uiRefCount;
    return memory;
}

uint32_t NiObjectGroup::GetUsedBytes() const
{
    if (m_pvBuffer == nullptr)
    {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<const char*>(m_pvFree) - static_cast<const char*>(m_pvBuffer));
}

void NiObjectGroup::Release()
{
    if (m_uiRefCount != 0)
    {
        --m_uiRefCount;
    }
    if (m_uiRefCount == 0 && !m_bHeldByStream)
    {
        NiFree(m_pvBuffer);
        delete this;
    }
}

void NiObjectGroup::ReleaseFromStream()
{
    m_bHeldByStream = false;
    if (m_uiRefCount == 0)
    {
        NiFree(m_pvBuffer);
        delete this;
    }
}

uint32_t NiStream::GetSaveGroupIndex(const NiObjectGroup* group) const
{
    if (group == nullptr)
    {
        return 0;
    }
    for (size_t i = 0; i < m_saveGroups.size(); ++i)
    {
        if (m_saveGroups[i] == group)
        {
            return static_cast<uint32_t>(i + 1);
        }
    }
    return 0;
}

NiObjectGroup* NiStream::GetGroupFromID(uint32_t id) const
{
    if (id == 0 || id >= m_groups.size())
    {
        return nullptr;
    }
    return m_groups[id];
}

// ---------------------------------------------------------------------------------------------
// Low-level reads and writes

uint32_t NiStream::GetRemainingInput() const
{
    if (m_input == nullptr)
    {
        return 0;
    }
    const uint32_t position = m_input->GetPosition();
    return position < m_inputEnd ? m_inputEnd - position : 0;
}

bool NiStream::ReadRaw(void* buffer, uint32_t bytes, uint32_t elementSize)
{
    if (bytes == 0)
    {
        return !m_readFailed;
    }
    if (m_input == nullptr || m_readFailed)
    {
        m_readFailed = true;
        std::memset(buffer, 0, bytes);
        return false;
    }
    const uint32_t read = m_input->Read(buffer, bytes, &elementSize, 1);
    if (read != bytes)
    {
        m_readFailed = true;
        std::memset(static_cast<char*>(buffer) + read, 0, bytes - read);
        return false;
    }
    return true;
}

bool NiStream::WriteRaw(const void* buffer, uint32_t bytes, uint32_t elementSize)
{
    if (bytes == 0)
    {
        return !m_writeFailed;
    }
    if (m_output == nullptr || m_output->Write(buffer, bytes, &elementSize, 1) != bytes)
    {
        m_writeFailed = true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading helpers for the classes

void NiStream::ReadLinkID()
{
    uint32_t linkID = kNullLinkID;
    Read(linkID);
    m_linkIDs.push_back(linkID);
}

uint32_t NiStream::ReadMultipleLinkIDs()
{
    uint32_t count = 0;
    Read(count);
    if (count > GetRemainingInput() / 4)
    {
        MarkCorrupt();
        count = 0;
    }
    m_linkCounts.push_back(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ReadLinkID();
    }
    return count;
}

void NiStream::SetNumberOfLinkIDs(uint32_t count)
{
    m_linkCounts.push_back(count);
}

uint32_t NiStream::GetNumberOfLinkIDs()
{
    if (m_linkCountCursor >= m_linkCounts.size())
    {
        MarkCorrupt();
        return 0;
    }
    return m_linkCounts[m_linkCountCursor++];
}

NiObject* NiStream::LookUpLinkID(uint32_t linkID)
{
    if (linkID == kNullLinkID)
    {
        return nullptr;
    }
    if (linkID >= m_objects.size())
    {
        MarkCorrupt();
        return nullptr;
    }
    return m_objects[linkID].m_spObject;
}

NiObject* NiStream::GetObjectFromLinkID()
{
    if (m_linkIDCursor >= m_linkIDs.size())
    {
        MarkCorrupt();
        return nullptr;
    }
    return LookUpLinkID(m_linkIDs[m_linkIDCursor++]);
}

NiObject* NiStream::ResolveLinkID()
{
    uint32_t linkID = kNullLinkID;
    Read(linkID);
    return LookUpLinkID(linkID);
}

void NiStream::KeepUncountedLink(NiObject* owner, NiObject* target, ClearLinkFunction clear, uint32_t slot)
{
    if (owner != nullptr && target != nullptr && clear != nullptr)
    {
        m_uncountedLinks.push_back({owner, target, clear, slot});
    }
}

void NiStream::ReleaseLoadedObjects()
{
    if (m_uncountedLinks.empty())
    {
        ClearTables();
        return;
    }
    // Every owner and target is held here while the stream's own references go: what else keeps
    // one then keeps it for good, and nothing held here can go before its links are cleared.
    std::vector<UncountedLink> links;
    links.swap(m_uncountedLinks);
    std::unordered_map<NiObject*, NiObjectPtr> held;
    std::unordered_multimap<NiObject*, size_t> linksTo;
    for (size_t i = 0; i < links.size(); ++i)
    {
        held.try_emplace(links[i].m_pkOwner, links[i].m_pkOwner);
        held.try_emplace(links[i].m_pkTarget, links[i].m_pkTarget);
        linksTo.emplace(links[i].m_pkTarget, i);
    }
    ClearTables();
    // An object only this hold keeps goes; first its live owners let go of it. Its going may leave
    // others held only here, so the walk repeats, up to a bound that no real scene nears: past it
    // every link still open is cleared, as a chain that long cannot be told apart in time.
    constexpr uint32_t kMostPasses = 256;
    const auto release = [&](NiObject* object)
    {
        const auto [first, last] = linksTo.equal_range(object);
        for (auto it = first; it != last; ++it)
        {
            const UncountedLink& link = links[it->second];
            if (link.m_pkOwner != object && held.count(link.m_pkOwner) != 0)
            {
                link.m_pfnClear(link.m_pkOwner, object, link.m_uiSlot);
            }
        }
        held.erase(object);
    };
    for (uint32_t pass = 0; !held.empty(); ++pass)
    {
        std::vector<NiObject*> going;
        for (const auto& [object, hold] : held)
        {
            if (pass == kMostPasses || object->GetRefCount() == 1)
            {
                going.push_back(object);
            }
        }
        if (going.empty())
        {
            break;
        }
        if (pass == kMostPasses)
        {
            // Clear every remaining link before any object is let go.
            for (const UncountedLink& link : links)
            {
                if (held.count(link.m_pkOwner) != 0 && held.count(link.m_pkTarget) != 0)
                {
                    link.m_pfnClear(link.m_pkOwner, link.m_pkTarget, link.m_uiSlot);
                }
            }
            held.clear();
            break;
        }
        for (NiObject* object : going)
        {
            release(object);
        }
    }
}

NiObject* NiStream::CheckLinkedClass(NiObject* object, const NiRTTI* rtti)
{
    if (object != nullptr && !NiIsKindOf(rtti, object))
    {
        MarkCorrupt();
        return nullptr;
    }
    return object;
}

void NiStream::LoadFixedString(NiFixedString& string)
{
    uint32_t index = kNullLinkID;
    Read(index);
    if (index == kNullLinkID)
    {
        string = static_cast<const char*>(nullptr);
        return;
    }
    if (index >= m_strings.size())
    {
        MarkCorrupt();
        string = static_cast<const char*>(nullptr);
        return;
    }
    string = m_strings[index];
}

void NiStream::LoadCStringAsFixedString(NiFixedString& string)
{
    char* text = nullptr;
    LoadCString(text);
    string = text;
    NiFree(text);
}

void NiStream::LoadCString(char*& text)
{
    text = nullptr;
    int32_t length = 0;
    Read(length);
    if (length <= 0)
    {
        return;
    }
    if (static_cast<uint32_t>(length) > kMaxStringLength ||
        static_cast<uint32_t>(length) > GetRemainingInput())
    {
        MarkCorrupt();
        return;
    }
    text = static_cast<char*>(NiMalloc(static_cast<size_t>(length) + 1));
    if (text == nullptr)
    {
        MarkCorrupt();
        return;
    }
    ReadRaw(text, static_cast<uint32_t>(length), 1);
    text[length] = '\0';
}

void NiStream::LoadName(NiFixedString& string)
{
    if (m_fileVersion >= kVersionStrings)
    {
        LoadFixedString(string);
    }
    else
    {
        LoadCStringAsFixedString(string);
    }
}

void NiStream::ChangeObject(NiObject* object, bool keepLinkObject, bool keepPostLinkObject)
{
    if (m_currentObject >= m_objects.size())
    {
        return;
    }
    ObjectEntry& entry = m_objects[m_currentObject];
    entry.m_spObject = object;
    if (!keepLinkObject)
    {
        entry.m_spLinkObject = object;
    }
    if (!keepPostLinkObject)
    {
        entry.m_spPostLinkObject = object;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

bool NiStream::Load(NiBinaryStream* input)
{
    if (input == nullptr || !*input)
    {
        return false;
    }
    m_input = input;
    m_inputEnd = 0xFFFFFFFF;
    if (NiMemStream* memory = dynamic_cast<NiMemStream*>(input))
    {
        m_inputEnd = memory->GetSize();
    }
    else if (NiFile* file = dynamic_cast<NiFile*>(input))
    {
        const uint32_t size = file->GetFileSize();
        if (size != 0)
        {
            m_inputEnd = size;
        }
    }
    const bool result = LoadStream();
    m_input = nullptr;
    return result;
}

bool NiStream::Load(const char* buffer, uint32_t size)
{
    NiMemStream memory(buffer, size);
    return Load(&memory);
}

bool NiStream::Load(const char* path)
{
    if (path == nullptr)
    {
        SetError(FILE_NOT_OPENED, "Cannot open file.");
        return false;
    }
    CopyPath(m_filePath, path);
    return LoadFromFilePath();
}

bool NiStream::LoadFromFilePath()
{
    NiPath::Standardize(m_filePath);
    m_searchPath->SetReferencePath(m_filePath);
    NiFile* file = NiFile::GetFile(m_filePath, NiFile::READ_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        SetError(FILE_NOT_OPENED, "Cannot open file.");
        return false;
    }
    const bool result = Load(static_cast<NiBinaryStream*>(file));
    delete file;
    return result;
}

bool NiStream::FailLoad(uint32_t code, const char* text)
{
    if (code != STREAM_OKAY)
    {
        SetError(code, text);
    }
    ClearTables();
    m_topObjects.clear();
    FreeGroups();
    return false;
}

bool NiStream::LoadHeader()
{
    char line[128];
    m_input->GetLine(line, sizeof(line));
    if (std::strstr(line, "File Format") == nullptr)
    {
        SetError(NOT_NIF_FILE, "Not a NIF file");
        return false;
    }
    m_input->SetEndianSwap(false);
    m_readFailed = false;
    Read(m_fileVersion);
    if (m_readFailed)
    {
        SetError(CORRUPT_FILE, "Corrupt NIF file.");
        return false;
    }
    if (m_fileVersion < kOldestVersion)
    {
        SetError(OLDER_VERSION, "NIF version is too old.");
        return false;
    }
    if (m_fileVersion > kCurrentVersion)
    {
        SetError(LATER_VERSION, "Unknown NIF version.");
        return false;
    }
    m_sourceLittleEndian = true;
    if (m_fileVersion >= kVersionByteOrder)
    {
        uint8_t order = 1;
        Read(order);
        m_sourceLittleEndian = order == 1;
        if (!m_sourceLittleEndian)
        {
            if (GetStrictEndianMode())
            {
                SetError(ENDIAN_MISMATCH, "Endian mismatch.");
                return false;
            }
            NiSprintf(m_lastErrorMessage, sizeof(m_lastErrorMessage), kNiTruncate,
                      "Warning: %s has to be endian swapped.\n", m_filePath);
        }
    }
    // Everything after the order byte is in the file's byte order.
    m_input->SetEndianSwap(!m_sourceLittleEndian);
    m_userVersion = 0;
    if (m_fileVersion >= kVersionUserVersion)
    {
        Read(m_userVersion);
        if (m_userVersion != 0)
        {
            SetError(LATER_VERSION, "Unknown NIF user defined version.");
            return false;
        }
    }
    uint32_t count = 0;
    Read(count);
    // Every object has at least its two-byte class index in the file.
    if (m_readFailed || count > GetRemainingInput() / 2)
    {
        SetError(CORRUPT_FILE, "Corrupt NIF file.");
        return false;
    }
    m_objects.assign(count, ObjectEntry());
    return true;
}

bool NiStream::LoadClassTable()
{
    uint16_t classCount = 0;
    Read(classCount);
    if (m_readFailed || classCount > GetRemainingInput() / 4)
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    std::vector<CreateFunction> creators(classCount, nullptr);
    for (uint32_t i = 0; i < classCount; ++i)
    {
        uint32_t length = 0;
        Read(length);
        char name[kMaxClassNameLength + 1];
        if (m_readFailed || length > kMaxClassNameLength || !ReadRaw(name, length, 1))
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
        name[length] = '\0';
        if (!GetCreateFunction(name, creators[i]))
        {
            creators[i] = nullptr;
            char text[kMaxPath];
            NiSprintf(text, sizeof(text), kNiTruncate, "%s: cannot find create function.", name);
            SetError(NO_CREATE_FUNCTION, text);
        }
    }
    for (uint32_t i = 0; i < m_objects.size(); ++i)
    {
        uint16_t classIndex = 0;
        Read(classIndex);
        bool skippable = false;
        if (m_fileVersion >= kVersionSizes)
        {
            skippable = (classIndex & kSkippableBit) != 0;
            classIndex = static_cast<uint16_t>(classIndex & ~kSkippableBit);
        }
        if (m_readFailed || classIndex >= classCount)
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
        if (creators[classIndex] != nullptr)
        {
            NiObject* object = creators[classIndex]();
            m_objects[i] = ObjectEntry{object, object, object};
        }
        else if (!skippable)
        {
            return FailLoad(STREAM_OKAY, nullptr);
        }
    }
    return true;
}

bool NiStream::LoadObjectSizeTable()
{
    m_objectSizes.assign(m_objects.size(), 0);
    ReadArray(m_objectSizes.data(), static_cast<uint32_t>(m_objectSizes.size()));
    if (m_readFailed)
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    return true;
}

bool NiStream::LoadStringTable()
{
    uint32_t count = 0;
    uint32_t longest = 0;
    Read(count);
    Read(longest);
    if (m_readFailed || count > GetRemainingInput() / 4)
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    m_strings.assign(count, NiFixedString());
    std::vector<char> scratch;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        Read(length);
        // The declared longest length bounds every entry, as do the bytes present.
        if (m_readFailed || length > longest || length > kMaxStringLength || length > GetRemainingInput())
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
        if (scratch.size() < static_cast<size_t>(length) + 1)
        {
            scratch.resize(static_cast<size_t>(length) + 1);
        }
        ReadRaw(scratch.data(), length, 1);
        scratch[length] = '\0';
        m_strings[i] = scratch.data();
    }
    if (m_readFailed)
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    return true;
}

bool NiStream::LoadGroups()
{
    uint32_t count = 0;
    Read(count);
    if (m_readFailed || count > GetRemainingInput() / 4)
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    FreeGroups();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t size = 0;
        Read(size);
        // A group holds data read from the file, so it cannot be larger than what is left.
        if (m_readFailed || size > GetRemainingInput())
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
        NiObjectGroup* group = new NiObjectGroup;
        group->m_uiSize = size;
        group->m_pvBuffer = size != 0 ? NiMalloc(size) : nullptr;
        group->m_pvFree = group->m_pvBuffer;
        m_groups.push_back(group);
        if (size != 0 && group->m_pvBuffer == nullptr)
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
    }
    return true;
}

bool NiStream::LoadTopLevelObjects()
{
    uint32_t count = 0;
    Read(count);
    if (m_readFailed || count > GetRemainingInput() / 4)
    {
        MarkCorrupt();
        return false;
    }
    m_topObjects.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_topObjects[i] = ResolveLinkID();
    }
    return !IsCorrupt();
}

bool NiStream::LoadStream()
{
    m_readFailed = false;
    m_corrupt = false;
    ClearTables();
    FreeGroups();
    if (!LoadHeader())
    {
        return FailLoad(STREAM_OKAY, nullptr);
    }
    RemoveAllObjects();
    if (!LoadClassTable())
    {
        return false;
    }
    m_objectSizes.assign(m_objects.size(), 0);
    if (m_fileVersion >= kVersionSizes && !LoadObjectSizeTable())
    {
        return false;
    }
    if (m_fileVersion >= kVersionStrings && !LoadStringTable())
    {
        return false;
    }
    if (!LoadGroups())
    {
        return false;
    }
    const uint32_t objectCount = static_cast<uint32_t>(m_objects.size());
    m_progressTotal = objectCount;
    m_linkProgress = 0;
    m_postLinkProgress = 0;
    m_readProgress = 0;
    for (m_currentObject = 0; m_currentObject < objectCount; ++m_currentObject)
    {
        m_readProgress = m_currentObject;
        if (!CheckBackgroundState())
        {
            return FailLoad(STREAM_OKAY, nullptr);
        }
        const uint32_t start = m_input->GetPosition();
        NiObject* object = m_objects[m_currentObject].m_spObject;
        if (object != nullptr)
        {
            object->LoadBinary(*this);
        }
        else
        {
            const uint32_t size = m_objectSizes[m_currentObject];
            if (size > GetRemainingInput() || size > 0x7FFFFFFF)
            {
                return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
            }
            m_input->Seek(static_cast<int32_t>(size));
            if (m_input->GetPosition() != start + size)
            {
                return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
            }
        }
        // A record that reads past its recorded size is as broken as a short file.
        if (IsCorrupt() || (m_fileVersion >= kVersionSizes &&
                            m_input->GetPosition() - start != m_objectSizes[m_currentObject]))
        {
            return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
        }
    }
    m_currentObject = 0xFFFFFFFF;
    m_readProgress = objectCount;
    if (!LoadTopLevelObjects())
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        m_linkProgress = i;
        if (!CheckBackgroundState())
        {
            return FailLoad(STREAM_OKAY, nullptr);
        }
        if (m_objects[i].m_spLinkObject != nullptr)
        {
            m_objects[i].m_spLinkObject->LinkObject(*this);
        }
    }
    m_linkProgress = objectCount;
    // Every class must take exactly the links it queued.
    if (IsCorrupt() || m_linkIDCursor != m_linkIDs.size() || m_linkCountCursor != m_linkCounts.size())
    {
        return FailLoad(CORRUPT_FILE, "Corrupt NIF file.");
    }
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        m_postLinkProgress = i;
        if (!CheckBackgroundState())
        {
            return FailLoad(STREAM_OKAY, nullptr);
        }
        if (m_objects[i].m_spPostLinkObject != nullptr)
        {
            m_objects[i].m_spPostLinkObject->PostLinkObject(*this);
        }
    }
    m_postLinkProgress = objectCount;
    if (!CheckBackgroundState())
    {
        return FailLoad(STREAM_OKAY, nullptr);
    }
    // Before the post-processing, which may copy links into objects of its own: what nothing
    // keeps is gone by then, with the links to it cleared.
    ReleaseLoadedObjects();
    for (const NiObjectPtr& top : m_topObjects)
    {
        if (top == nullptr)
        {
            continue;
        }
        for (uint32_t i = 0; i < GetPostProcessFunctionSize(); ++i)
        {
            if (PostProcessFunction function = GetPostProcessFunctionAt(i))
            {
                function(*this, top);
            }
        }
    }
    if (!CheckBackgroundState())
    {
        return FailLoad(STREAM_OKAY, nullptr);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool NiStream::RegisterFixedString(const NiFixedString& string)
{
    if (!string.Exists())
    {
        return true;
    }
    for (const NiFixedString& entry : m_strings)
    {
        if (entry == string)
        {
            return true;
        }
    }
    m_strings.push_back(string);
    return true;
}

bool NiStream::RegisterSaveObject(NiObject* object)
{
    if (object == nullptr || m_saveMap.count(object) != 0)
    {
        return false;
    }
    m_saveMap.emplace(object, static_cast<uint32_t>(m_objects.size()));
    m_objects.push_back(ObjectEntry{object, object, object});
    return true;
}

uint32_t NiStream::GetLinkIDFromObject(const NiObject* object) const
{
    if (object == nullptr)
    {
        return kNullLinkID;
    }
    auto it = m_saveMap.find(object);
    return it != m_saveMap.end() ? it->second : kNullLinkID;
}

void NiStream::SaveLinkID(const NiObject* object)
{
    Write(GetLinkIDFromObject(object));
}

void NiStream::SaveFixedString(const NiFixedString& string)
{
    uint32_t index = kNullLinkID;
    if (string.Exists())
    {
        for (size_t i = 0; i < m_strings.size(); ++i)
        {
            if (m_strings[i] == string)
            {
                index = static_cast<uint32_t>(i);
                break;
            }
        }
    }
    Write(index);
}

void NiStream::SaveCString(const char* text)
{
    const uint32_t length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
    Write(length);
    if (length != 0)
    {
        WriteRaw(text, length, 1);
    }
}

bool NiStream::Save(NiBinaryStream* output)
{
    if (output == nullptr || !*output)
    {
        return false;
    }
    m_output = output;
    m_writeFailed = false;
    bool result = SaveStream();
    if (NiMemStream* memory = dynamic_cast<NiMemStream*>(output);
        memory != nullptr && memory->GetGrowFailed())
    {
        result = false;
    }
    if (NiFile* file = dynamic_cast<NiFile*>(output); file != nullptr && !file->Flush())
    {
        result = false;
    }
    m_output = nullptr;
    return result && !m_writeFailed;
}

bool NiStream::Save(char*& buffer, uint32_t& size)
{
    buffer = nullptr;
    size = 0;
    NiMemStream memory;
    if (!Save(&memory))
    {
        return false;
    }
    size = memory.GetSize();
    buffer = static_cast<char*>(memory.GetBuffer());
    return true;
}

bool NiStream::Save(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    CopyPath(m_filePath, path);
    NiPath::Standardize(m_filePath);
    m_searchPath->SetReferencePath(m_filePath);
    NiFile* file = NiFile::GetFile(m_filePath, NiFile::WRITE_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    const bool result = Save(static_cast<NiBinaryStream*>(file));
    delete file;
    return result;
}

void NiStream::RegisterObjects()
{
    for (const NiObjectPtr& top : m_topObjects)
    {
        if (top != nullptr)
        {
            top->RegisterStreamables(*this);
        }
    }
}

void NiStream::SaveHeader()
{
    m_output->SetEndianSwap(false);
    const uint32_t length = static_cast<uint32_t>(std::strlen(kHeaderText));
    if (m_output->PutS(kHeaderText) != length)
    {
        m_writeFailed = true;
    }
    WriteRaw("\n", 1, 1);
    Write(kCurrentVersion);
    const uint8_t order = m_saveLittleEndian ? 1 : 0;
    Write(order);
    m_output->SetEndianSwap(!m_saveLittleEndian);
    Write(uint32_t{0});
    Write(static_cast<uint32_t>(m_objects.size()));
}

void NiStream::SaveRTTI()
{
    std::vector<const char*> names;
    std::vector<uint16_t> indices;
    indices.reserve(m_objects.size());
    for (const ObjectEntry& entry : m_objects)
    {
        const char* name = entry.m_spObject->GetStreamableRTTI()->GetName();
        uint16_t index = 0;
        while (index < names.size() && std::strcmp(names[index], name) != 0)
        {
            ++index;
        }
        if (index == names.size())
        {
            names.push_back(name);
        }
        indices.push_back(
            static_cast<uint16_t>(index | (entry.m_spObject->StreamCanSkip() ? kSkippableBit : 0)));
    }
    Write(static_cast<uint16_t>(names.size()));
    for (const char* name : names)
    {
        SaveCString(name);
    }
    WriteArray(indices.data(), static_cast<uint32_t>(indices.size()));
}

void NiStream::SaveStringTable()
{
    uint32_t longest = 0;
    for (const NiFixedString& string : m_strings)
    {
        if (string.Exists() && string.GetLength() > longest)
        {
            longest = string.GetLength();
        }
    }
    Write(static_cast<uint32_t>(m_strings.size()));
    Write(longest);
    for (const NiFixedString& string : m_strings)
    {
        SaveCString(string);
    }
}

void NiStream::SaveGroups()
{
    std::vector<NiObjectGroup*>& groups = m_saveGroups;
    groups.clear();
    std::vector<uint32_t> sizes;
    for (const ObjectEntry& entry : m_objects)
    {
        NiObjectGroup* group = entry.m_spObject->GetGroup();
        if (group == nullptr)
        {
            continue;
        }
        size_t i = 0;
        while (i < groups.size() && groups[i] != group)
        {
            ++i;
        }
        if (i == groups.size())
        {
            groups.push_back(group);
            sizes.push_back(0);
        }
        sizes[i] += entry.m_spObject->GetBlockAllocationSize();
    }
    Write(static_cast<uint32_t>(groups.size()));
    WriteArray(sizes.data(), static_cast<uint32_t>(sizes.size()));
}

void NiStream::SaveTopLevelObjects()
{
    uint32_t count = 0;
    for (const NiObjectPtr& top : m_topObjects)
    {
        count += top != nullptr ? 1 : 0;
    }
    Write(count);
    for (const NiObjectPtr& top : m_topObjects)
    {
        if (top != nullptr)
        {
            SaveLinkID(top);
        }
    }
}

bool NiStream::SaveStream()
{
    m_objects.clear();
    m_saveMap.clear();
    RegisterObjects();
    m_objectSizes.assign(m_objects.size(), 0);
    SaveHeader();
    SaveRTTI();
    const uint32_t sizeTablePosition = m_output->GetPosition();
    WriteArray(m_objectSizes.data(), static_cast<uint32_t>(m_objectSizes.size()));
    SaveStringTable();
    SaveGroups();
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        const uint32_t start = m_output->GetPosition();
        m_objects[i].m_spObject->SaveBinary(*this);
        m_objectSizes[i] = m_output->GetPosition() - start;
    }
    SaveTopLevelObjects();
    const uint32_t end = m_output->GetPosition();
    m_output->Seek(-static_cast<int32_t>(end - sizeTablePosition));
    if (m_output->GetPosition() != sizeTablePosition)
    {
        m_writeFailed = true;
    }
    WriteArray(m_objectSizes.data(), static_cast<uint32_t>(m_objectSizes.size()));
    ClearTables();
    return !m_writeFailed;
}

// ---------------------------------------------------------------------------------------------
// Background loading

bool NiStream::CheckBackgroundState()
{
    if (m_backgroundState.load() == PAUSING)
    {
        std::unique_lock lock(m_background->m_mutex);
        uint32_t expected = PAUSING;
        if (m_backgroundState.compare_exchange_strong(expected, PAUSED))
        {
            m_background->m_stateChanged.notify_all();
            m_background->m_stateChanged.wait(lock, [this] { return m_backgroundState.load() != PAUSED; });
        }
    }
    return m_backgroundState.load() != CANCELLING;
}

void NiStream::RunBackgroundLoad()
{
    bool result = m_input != nullptr ? Load(m_input) : LoadFromFilePath();
    // A pause asked for at the very end still holds the load before it is reported done.
    if (m_backgroundState.load() != CANCELLING)
    {
        CheckBackgroundState();
    }
    if (m_backgroundState.load() == CANCELLING)
    {
        // A cancelled load leaves nothing behind, even when it got to the end.
        result = false;
        RemoveAllObjects();
    }
    else
    {
        BackgroundLoadOnExit();
    }
    m_input = nullptr;
    m_backgroundResult = result;
    m_background->m_completion.Signal();
}

bool NiStream::BackgroundLoad(const char* path)
{
    if (m_thread != nullptr || path == nullptr)
    {
        return false;
    }
    m_input = nullptr;
    CopyPath(m_filePath, path);
    StartBackgroundLoad();
    return true;
}

bool NiStream::BackgroundLoad(NiBinaryStream* input)
{
    if (m_thread != nullptr || input == nullptr)
    {
        return false;
    }
    m_input = input;
    StartBackgroundLoad();
    return true;
}

void NiStream::StartBackgroundLoad()
{
    m_readProgress = 0xFFFFFFFF;
    m_backgroundResult = false;
    if (m_background == nullptr)
    {
        m_background = std::make_unique<BackgroundControl>();
    }
    if (m_procedure == nullptr)
    {
        m_procedure = std::make_unique<BackgroundLoadProcedure>(*this);
    }
    m_thread = NiThread::Create(m_procedure.get());
    if (m_thread == nullptr)
    {
        // Without a thread the caller still gets the load, only not in the background.
        m_backgroundState = LOADING;
        RunBackgroundLoad();
        m_background->m_completion.Wait();
        m_backgroundState = IDLE;
        return;
    }
    NiProcessorAffinity affinity;
    affinity.m_processor = m_affinityProcessor;
    affinity.m_mask = m_affinityMask;
    m_thread->SetThreadAffinity(affinity);
    m_thread->SetPriority(m_threadPriority);
    // The state is set before the thread runs, so that it never sees an idle stream.
    m_backgroundState = LOADING;
    m_thread->Resume();
}

NiStream::ThreadStatus NiStream::BackgroundLoadPoll(LoadState* progress)
{
    const uint32_t state = m_backgroundState.load();
    if ((state == LOADING || state == CANCELLING || state == PAUSING) && m_thread != nullptr &&
        m_background->m_completion.GetCount() > 0)
    {
        m_background->m_completion.Wait();
        delete m_thread;
        m_thread = nullptr;
        m_backgroundState = IDLE;
    }
    const uint32_t now = m_backgroundState.load();
    if (progress != nullptr && (now == LOADING || now == PAUSED))
    {
        GetLoadProgress(*progress);
    }
    return static_cast<ThreadStatus>(now);
}

bool NiStream::BackgroundLoadFinish()
{
    if (m_thread == nullptr)
    {
        return m_backgroundResult;
    }
    {
        // A load held by a pause (or about to be) would never end: let it go on.
        std::lock_guard lock(m_background->m_mutex);
        uint32_t expected = PAUSED;
        if (!m_backgroundState.compare_exchange_strong(expected, LOADING))
        {
            expected = PAUSING;
            m_backgroundState.compare_exchange_strong(expected, LOADING);
        }
    }
    m_background->m_stateChanged.notify_all();
    m_background->m_completion.Wait();
    delete m_thread;
    m_thread = nullptr;
    m_backgroundState = IDLE;
    return m_backgroundResult;
}

void NiStream::BackgroundLoadCancel()
{
    if (m_background == nullptr)
    {
        return;
    }
    {
        std::lock_guard lock(m_background->m_mutex);
        uint32_t expected = PAUSED;
        m_backgroundState.compare_exchange_strong(expected, LOADING);
        // A pause not yet reached is overtaken by the cancel.
        expected = LOADING;
        if (!m_backgroundState.compare_exchange_strong(expected, CANCELLING))
        {
            expected = PAUSING;
            m_backgroundState.compare_exchange_strong(expected, CANCELLING);
        }
    }
    m_background->m_stateChanged.notify_all();
}

void NiStream::BackgroundLoadPause()
{
    uint32_t expected = LOADING;
    m_backgroundState.compare_exchange_strong(expected, PAUSING);
}

void NiStream::BackgroundLoadResume()
{
    if (m_background == nullptr)
    {
        return;
    }
    {
        std::lock_guard lock(m_background->m_mutex);
        uint32_t expected = PAUSED;
        m_backgroundState.compare_exchange_strong(expected, LOADING);
    }
    m_background->m_stateChanged.notify_all();
}

void NiStream::GetLoadProgress(LoadState& progress) const
{
    const uint32_t read = m_readProgress.load();
    const uint32_t total = m_progressTotal.load();
    if (read == 0xFFFFFFFF || total == 0)
    {
        progress.m_fReadProgress = 0.0f;
        progress.m_fLinkProgress = 0.0f;
        return;
    }
    progress.m_fReadProgress = static_cast<float>(read) / static_cast<float>(total);
    progress.m_fLinkProgress = static_cast<float>(m_linkProgress.load() + m_postLinkProgress.load()) /
                               (2.0f * static_cast<float>(total));
}

// ---------------------------------------------------------------------------------------------
// Deep copies

NiObjectPtr NiStream::CreateDeepCopy(NiObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    char* buffer = nullptr;
    uint32_t size = 0;
    {
        NiStream writer;
        writer.InsertObject(object);
        if (!writer.Save(buffer, size))
        {
            NiFree(buffer);
            return nullptr;
        }
    }
    NiStream reader;
    const bool loaded = reader.Load(buffer, size);
    NiFree(buffer);
    if (!loaded || reader.GetObjectCount() == 0)
    {
        return nullptr;
    }
    return reader.GetObjectAt(0);
}
