// The GPU program cache's tables, its file format and the rules for reading, rejecting,
// rewriting and appending to the cache file.
#include "engine/core/NiGPUProgramCache.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiPath.h"

#include <cstring>
#include <vector>

const NiRTTI NiGPUProgramCache::ms_RTTI("NiGPUProgramCache", nullptr);

namespace
{
bool s_rewriteAfterLoad = true;

struct Semantic
{
    const char* m_input;
    const char* m_semantic;
};

constexpr Semantic kSemantics[] = {
    {"Position", "POSITION"},
    {"BlendWeight", "BLENDWEIGHT"},
    {"BlendIndices", "BLENDINDICES"},
    {"Normal", "NORMAL"},
    {"PSize", "PSIZE"},
    {"TexCoord", "TEXCOORD"},
    {"Tangent", "TANGENT"},
    {"Binormal", "BINORMAL"},
    {"TessFactor", "TESSFACTOR"},
    {"PositionT", "POSITIONT"},
    {"Color", "COLOR"},
    {"Fog", "FOG"},
    {"Depth", "DEPTH"},
    {"Sample", "SAMPLE"},
};
constexpr uint32_t kUnknownSemanticIndex = 6;

// The table position of a vertex input name, or -1.
int FindSemantic(const char* name)
{
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(std::size(kSemantics)); ++i)
    {
        if (std::strcmp(kSemantics[i].m_input, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

bool ReadU32(NiFile& file, uint32_t& value)
{
    return NiStreamLoadBinary(file, value);
}

bool WriteU32(NiFile& file, uint32_t value)
{
    return NiStreamSaveBinary(file, value);
}

// A stored resource: its five texts, then its count, source, object index and object type.
constexpr uint32_t kResourceTextCount = 5;
constexpr uint32_t kResourceValueCount = 4;

NiMaterialResource* MakeResource(const NiFixedString (&texts)[kResourceTextCount],
                                 const uint32_t (&values)[kResourceValueCount])
{
    auto* resource = new NiMaterialResource;
    resource->SetType(texts[0]);
    resource->SetSemantic(texts[1]);
    resource->SetLabel(texts[2]);
    resource->SetVariable(texts[3]);
    resource->SetDefaultValue(texts[4]);
    resource->SetCount(values[0]);
    resource->SetSource(values[1]);
    resource->SetObjectIndex(values[2]);
    resource->SetObjectType(values[3]);
    return resource;
}

// Equal identifying strings; a null string matches only an empty or null one.
bool SameText(const std::string& stored, bool storedNull, const char* expected)
{
    if (expected == nullptr || expected[0] == '\0')
    {
        return storedNull || stored.empty();
    }
    return !storedNull && stored == expected;
}
} // namespace

NiGPUProgramCache::NiGPUProgramCache(uint32_t versionStamp, bool locked, bool writeThrough)
    : m_kPrograms(37), m_kFailedPrograms(37), m_kAcceptedProfiles(10, 10), m_uiVersionStamp(versionStamp),
      m_bWriteThrough(writeThrough), m_bLocked(locked)
{
}

NiGPUProgramCache::~NiGPUProgramCache()
{
    RemoveAllPrograms();
    RemoveAllFailed();
}

const NiRTTI* NiGPUProgramCache::GetRTTI() const
{
    return &ms_RTTI;
}

bool NiGPUProgramCache::GetRewriteAfterLoad()
{
    return s_rewriteAfterLoad;
}

void NiGPUProgramCache::SetRewriteAfterLoad(bool rewrite)
{
    s_rewriteAfterLoad = rewrite;
}

NiGPUProgram* NiGPUProgramCache::FindCachedProgram(const NiFixedString& name,
                                                   NiMaterialResourceArray& descriptors, bool& failed)
{
    NiGPUProgramCacheEntry* entry = nullptr;
    if (name.Exists() && m_kPrograms.GetAt(name, entry) && entry != nullptr)
    {
        const NiMaterialResourceArray& own = entry->GetDescriptors();
        for (uint32_t i = 0; i < own.GetSize(); ++i)
        {
            descriptors.Add(own.GetAt(i));
        }
        return entry->GetProgram();
    }
    bool known = false;
    failed = name.Exists() && m_kFailedPrograms.GetAt(name, known) && known;
    return nullptr;
}

NiGPUProgram* NiGPUProgramCache::GenerateProgram(const NiFixedString&, const char*, NiMaterialResourceArray&)
{
    return nullptr;
}

const NiTObjectArray<NiFixedString>& NiGPUProgramCache::GetAcceptedProfiles() const
{
    return m_kAcceptedProfiles;
}

const NiFixedString& NiGPUProgramCache::GetProfile() const
{
    return m_kProfile;
}

const NiFixedString& NiGPUProgramCache::GetWorkingDirectory() const
{
    return m_kWorkingDirectory;
}

bool NiGPUProgramCache::SetWorkingDirectory(const NiFixedString& path)
{
    if (!path.Exists())
    {
        return false;
    }
    NiFixedString directory = path;
    if (NiPath::IsRelative(path))
    {
        char absolute[kNiMaxPath];
        const size_t length = std::strlen(path);
        if (length >= sizeof(absolute))
        {
            return false;
        }
        std::memcpy(absolute, static_cast<const char*>(path), length + 1);
        if (NiPath::ConvertToAbsolute(absolute, sizeof(absolute)) == 0)
        {
            return false;
        }
        directory = absolute;
    }
    if (!(directory == m_kWorkingDirectory))
    {
        m_kWorkingDirectory = directory;
        UpdateFileName();
    }
    return true;
}

const char* NiGPUProgramCache::GetSemanticName(const NiFixedString& name) const
{
    const int index = FindSemantic(name);
    return index < 0 ? "TEXCOORD" : kSemantics[index].m_semantic;
}

uint32_t NiGPUProgramCache::GetSemanticIndex(const NiFixedString& name) const
{
    const int index = FindSemantic(name);
    return index < 0 ? kUnknownSemanticIndex : static_cast<uint32_t>(index);
}

uint32_t NiGPUProgramCache::GetMaxSemanticIndex() const
{
    return kMaxSemanticIndex;
}

void NiGPUProgramCache::SetBaseFileName(const NiFixedString& name)
{
    m_kBaseFileName = name;
    UpdateFileName();
}

void NiGPUProgramCache::UpdateFileName()
{
    NiFixedString path;
    if (m_kWorkingDirectory.Exists() && m_kBaseFileName.Exists())
    {
        char absolute[kNiMaxPath];
        const size_t length = std::strlen(m_kBaseFileName);
        if (length < sizeof(absolute))
        {
            std::memcpy(absolute, static_cast<const char*>(m_kBaseFileName), length + 1);
            if (NiPath::ConvertToAbsolute(absolute, sizeof(absolute), m_kWorkingDirectory) != 0)
            {
                path = absolute;
            }
        }
    }
    if (!path.Exists())
    {
        m_kFilePath = path;
        m_bLoaded = false;
        return;
    }
    if (!(path == m_kFilePath))
    {
        m_kFilePath = path;
        Clear();
        m_bRewriteBeforeAppend = false;
    }
}

bool NiGPUProgramCache::EnsureDirectory() const
{
    if (!m_kWorkingDirectory.Exists())
    {
        return false;
    }
    return NiFile::DirectoryExists(m_kWorkingDirectory) ||
           NiFile::CreateDirectoryRecursive(m_kWorkingDirectory);
}

uint32_t NiGPUProgramCache::GetRemainingBytes(NiFile& file)
{
    const uint32_t size = file.GetFileSize();
    const uint32_t position = file.GetPosition();
    return position < size ? size - position : 0;
}

bool NiGPUProgramCache::WriteString(NiFile& file, const char* text)
{
    if (text == nullptr)
    {
        return WriteU32(file, 0);
    }
    const uint32_t size = static_cast<uint32_t>(std::strlen(text)) + 1;
    return WriteU32(file, size) && file.Write(text, size) == size;
}

bool NiGPUProgramCache::ReadString(NiFile& file, uint32_t maxSize, std::string& text, bool& isNull)
{
    text.clear();
    isNull = false;
    uint32_t size = 0;
    if (!ReadU32(file, size))
    {
        return false;
    }
    if (size == 0)
    {
        isNull = true;
        return true;
    }
    if (size >= maxSize || size > GetRemainingBytes(file))
    {
        return false;
    }
    text.resize(size);
    if (file.Read(text.data(), size) != size)
    {
        return false;
    }
    // The stored length counts the zero byte; the text ends at the first one.
    text.resize(std::strlen(text.c_str()));
    return true;
}

bool NiGPUProgramCache::WriteHeader(NiFile& file)
{
    const uint8_t marker = 1;
    return file.Write(kHeaderText, kHeaderTextSize) == kHeaderTextSize && NiStreamSaveBinary(file, marker) &&
           WriteU32(file, kFileVersion) && WriteString(file, GetPlatformSpecificCodeID()) &&
           WriteString(file, GetShaderLanguage()) && WriteString(file, m_kProfile);
}

NiGPUProgramCache::HeaderResult NiGPUProgramCache::ReadHeader(NiFile& file)
{
    char text[kHeaderTextSize];
    if (file.Read(text, kHeaderTextSize) != kHeaderTextSize ||
        std::strncmp(text, kHeaderText, kHeaderTextSize) != 0)
    {
        return HeaderResult::UNREADABLE;
    }
    uint8_t marker = 0;
    uint32_t version = 0;
    if (!NiStreamLoadBinary(file, marker) || !ReadU32(file, version))
    {
        return HeaderResult::UNREADABLE;
    }
    if (version < kFileVersion)
    {
        return HeaderResult::OLD_VERSION;
    }
    const char* const expected[] = {GetPlatformSpecificCodeID(), GetShaderLanguage(), m_kProfile};
    for (const char* wanted : expected)
    {
        std::string stored;
        bool isNull = false;
        if (!ReadString(file, kMaxStringSize, stored, isNull))
        {
            return HeaderResult::UNREADABLE;
        }
        if (!SameText(stored, isNull, wanted))
        {
            return HeaderResult::OTHER_CACHE;
        }
    }
    return HeaderResult::OK;
}

bool NiGPUProgramCache::Load()
{
    if (!EnsureDirectory())
    {
        return false;
    }
    if (m_bLoaded)
    {
        return true;
    }
    if (!m_kFilePath.Exists())
    {
        return false;
    }
    NiFile* file = NiFile::GetFile(m_kFilePath, NiFile::READ_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    const HeaderResult header = ReadHeader(*file);
    if (header != HeaderResult::OK)
    {
        delete file;
        // A file of another cache stays as it is here; an append replaces it rather than adding
        // an entry behind a header that is not ours.
        m_bRewriteBeforeAppend = true;
        if (header == HeaderResult::OLD_VERSION && s_rewriteAfterLoad && Save())
        {
            m_bRewriteBeforeAppend = false;
        }
        return false;
    }
    const uint32_t fileSize = file->GetFileSize();
    bool changed = false;
    while (file->GetPosition() < fileSize)
    {
        bool entryChanged = false;
        if (!LoadEntry(*file, entryChanged))
        {
            delete file;
            // Entries appended behind a broken one would never be read back.
            m_bRewriteBeforeAppend = true;
            return false;
        }
        changed = changed || entryChanged;
    }
    delete file;
    m_bLoaded = true;
    m_bRewriteBeforeAppend = false;
    if (changed && s_rewriteAfterLoad)
    {
        Save();
    }
    return true;
}

bool NiGPUProgramCache::LoadEntry(NiFile& file, bool& changed)
{
    uint32_t stamp = 0;
    if (!ReadU32(file, stamp))
    {
        return false;
    }
    bool skip = false;
    if (stamp != m_uiVersionStamp)
    {
        changed = true;
        skip = true;
    }
    std::string nameText;
    bool isNull = false;
    if (!ReadString(file, kMaxNameSize, nameText, isNull) || isNull || nameText.empty())
    {
        return false;
    }
    const NiFixedString name(nameText.c_str());
    NiGPUProgramCacheEntry* existing = nullptr;
    if (m_kPrograms.GetAt(name, existing))
    {
        skip = true;
    }
    uint8_t failed = 0;
    if (!NiStreamLoadBinary(file, failed) || failed > 1)
    {
        return false;
    }
    if (failed == 1)
    {
        InsertFailed(name);
        return true;
    }
    NiGPUProgramPtr program;
    if (!LoadProgramData(file, name, program, skip))
    {
        return false;
    }
    uint32_t count = 0;
    if (!ReadU32(file, count) || count > kMaxDescriptors)
    {
        return false;
    }
    NiGPUProgramCacheEntryPtr entry;
    if (!skip)
    {
        entry = new NiGPUProgramCacheEntry;
        entry->SetProgram(program);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiFixedString texts[kResourceTextCount];
        for (NiFixedString& text : texts)
        {
            std::string read;
            bool nullText = false;
            if (!ReadString(file, kMaxStringSize, read, nullText))
            {
                return false;
            }
            if (!skip && !nullText)
            {
                text = read.c_str();
            }
        }
        uint32_t values[kResourceValueCount] = {};
        for (uint32_t& value : values)
        {
            if (!ReadU32(file, value))
            {
                return false;
            }
        }
        NiMaterialResourcePtr descriptor = skip ? nullptr : MakeResource(texts, values);
        if (entry != nullptr)
        {
            entry->AppendDescriptor(descriptor);
        }
    }
    if (entry != nullptr && program != nullptr)
    {
        InsertProgram(name, entry);
    }
    return true;
}

bool NiGPUProgramCache::Save()
{
    if (!EnsureDirectory() || !m_kFilePath.Exists())
    {
        return false;
    }
    NiFile* file = NiFile::GetFile(m_kFilePath, NiFile::WRITE_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    bool good = WriteHeader(*file);
    NiTMapIterator pos = m_kPrograms.GetFirstPos();
    while (good && pos != nullptr)
    {
        const char* key = nullptr;
        NiGPUProgramCacheEntry* entry = nullptr;
        m_kPrograms.GetNext(pos, key, entry);
        good = SaveEntry(*file, entry, NiFixedString(key));
    }
    pos = m_kFailedPrograms.GetFirstPos();
    while (good && pos != nullptr)
    {
        const char* key = nullptr;
        bool value = false;
        m_kFailedPrograms.GetNext(pos, key, value);
        good = SaveEntry(*file, nullptr, NiFixedString(key));
    }
    // A short write (a full disk) shows in the flush; the file is then not a good cache.
    good = file->Flush() && good && static_cast<bool>(*file);
    delete file;
    return good;
}

bool NiGPUProgramCache::SaveEntry(NiFile& file, NiGPUProgramCacheEntry* entry, const NiFixedString& name)
{
    if (!name.Exists() || name.GetLength() + 1 >= kMaxNameSize)
    {
        return false;
    }
    const uint8_t failed = entry == nullptr ? 1 : 0;
    if (!WriteU32(file, m_uiVersionStamp) || !WriteString(file, name) || !NiStreamSaveBinary(file, failed))
    {
        return false;
    }
    if (entry == nullptr)
    {
        return true;
    }
    const NiMaterialResourceArray& descriptors = entry->GetDescriptors();
    // Only live descriptors are written, so that the count matches what follows.
    std::vector<NiMaterialResource*> live;
    for (uint32_t i = 0; i < descriptors.GetSize(); ++i)
    {
        if (NiMaterialResource* descriptor = descriptors.GetAt(i))
        {
            live.push_back(descriptor);
        }
    }
    if (live.size() > kMaxDescriptors || !SaveProgramData(file, entry->GetProgram()) ||
        !WriteU32(file, static_cast<uint32_t>(live.size())))
    {
        return false;
    }
    for (NiMaterialResource* descriptor : live)
    {
        const NiFixedString* texts[kResourceTextCount] = {&descriptor->GetType(), &descriptor->GetSemantic(),
                                                          &descriptor->GetLabel(), &descriptor->GetVariable(),
                                                          &descriptor->GetDefaultValue()};
        for (const NiFixedString* text : texts)
        {
            if (!WriteString(file, *text))
            {
                return false;
            }
        }
        const uint32_t values[kResourceValueCount] = {descriptor->GetCount(), descriptor->GetSource(),
                                                      descriptor->GetObjectIndex(),
                                                      descriptor->GetObjectType()};
        for (const uint32_t value : values)
        {
            if (!WriteU32(file, value))
            {
                return false;
            }
        }
    }
    return true;
}

bool NiGPUProgramCache::AppendEntry(NiGPUProgramCacheEntry* entry, const NiFixedString& name)
{
    if (!m_kFilePath.Exists())
    {
        return false;
    }
    bool rewrite = m_bRewriteBeforeAppend || !NiFile::Access(m_kFilePath, NiFile::READ_ONLY);
    if (!rewrite)
    {
        // Never add an entry behind a header that is not this cache's.
        NiFile* existing = NiFile::GetFile(m_kFilePath, NiFile::READ_ONLY);
        rewrite = existing == nullptr || !*existing || ReadHeader(*existing) != HeaderResult::OK;
        delete existing;
    }
    if (rewrite)
    {
        if (!Save())
        {
            return false;
        }
        m_bRewriteBeforeAppend = false;
    }
    NiFile* file = NiFile::GetFile(m_kFilePath, NiFile::APPEND_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    bool good = SaveEntry(*file, entry, name);
    good = file->Flush() && good && static_cast<bool>(*file);
    delete file;
    if (!good)
    {
        // Part of an entry may have reached the file.
        m_bRewriteBeforeAppend = true;
    }
    return good;
}

void NiGPUProgramCache::Clear()
{
    RemoveAllPrograms();
    RemoveAllFailed();
    m_bLoaded = false;
}

bool NiGPUProgramCache::IsLoaded() const
{
    return m_bLoaded;
}

bool NiGPUProgramCache::IsLocked() const
{
    return m_bLocked;
}

void NiGPUProgramCache::AddFailedProgram(const NiFixedString& name)
{
    if (!name.Exists())
    {
        return;
    }
    InsertFailed(name);
    if (m_bWriteThrough)
    {
        AppendEntry(nullptr, name);
    }
}

bool NiGPUProgramCache::PruneDescriptors(NiGPUProgram* program, NiMaterialResourceArray& descriptors)
{
    const uint32_t count = descriptors.GetSize();
    if (count > kMaxDescriptors)
    {
        return false;
    }
    const uint32_t constants = program != nullptr ? program->GetConstantCount() : 0;
    std::vector<NiMaterialResourcePtr> kept;
    kept.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        NiMaterialResource* descriptor = descriptors.GetAt(i);
        if (descriptor == nullptr)
        {
            continue;
        }
        const char* variable = descriptor->GetVariable();
        for (uint32_t c = 0; c < constants && variable != nullptr; ++c)
        {
            const char* constant = program->GetConstantName(c);
            if (constant != nullptr && std::strcmp(constant, variable) == 0)
            {
                kept.push_back(descriptor);
                break;
            }
        }
    }
    descriptors.RemoveAll();
    for (const NiMaterialResourcePtr& descriptor : kept)
    {
        descriptors.Add(descriptor);
    }
    return true;
}

void NiGPUProgramCache::InsertProgram(const NiFixedString& name, NiGPUProgramCacheEntry* entry)
{
    if (!name.Exists() || entry == nullptr)
    {
        return;
    }
    NiGPUProgramCacheEntry* old = nullptr;
    const bool present = m_kPrograms.GetAt(name, old);
    entry->IncRefCount();
    if (!m_kPrograms.SetAt(name, entry))
    {
        entry->DecRefCount();
        return;
    }
    if (present)
    {
        if (old != nullptr)
        {
            old->DecRefCount();
        }
        return;
    }
    // The table holds the name's handle for as long as the key lives.
    NiGlobalStringTable::IncRefCount(name);
}

void NiGPUProgramCache::InsertFailed(const char* handle)
{
    bool value = false;
    if (handle == nullptr || m_kFailedPrograms.GetAt(handle, value))
    {
        m_kFailedPrograms.SetAt(handle, true);
        return;
    }
    if (m_kFailedPrograms.SetAt(handle, true))
    {
        NiGlobalStringTable::IncRefCount(handle);
    }
}

void NiGPUProgramCache::RemoveAllPrograms()
{
    NiTMapIterator pos = m_kPrograms.GetFirstPos();
    std::vector<std::pair<const char*, NiGPUProgramCacheEntry*>> items;
    while (pos != nullptr)
    {
        const char* key = nullptr;
        NiGPUProgramCacheEntry* entry = nullptr;
        m_kPrograms.GetNext(pos, key, entry);
        items.emplace_back(key, entry);
    }
    m_kPrograms.RemoveAll();
    for (const auto& [key, entry] : items)
    {
        if (entry != nullptr)
        {
            entry->DecRefCount();
        }
        NiGlobalStringTable::DecRefCount(key);
    }
}

void NiGPUProgramCache::RemoveAllFailed()
{
    NiTMapIterator pos = m_kFailedPrograms.GetFirstPos();
    std::vector<const char*> keys;
    while (pos != nullptr)
    {
        const char* key = nullptr;
        bool value = false;
        m_kFailedPrograms.GetNext(pos, key, value);
        keys.push_back(key);
    }
    m_kFailedPrograms.RemoveAll();
    for (const char* key : keys)
    {
        NiGlobalStringTable::DecRefCount(key);
    }
}
