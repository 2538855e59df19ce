// Sources of the database: finding and adding them by name, their file times, names, paths and
// derived-file stems, and the recursive scan of a source folder.
#include "assetdb/database/Database.h"

#include "core/text/SafeString.h"
#include "core/text/StringCompare.h"
#include "files/fs/FileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace CorvAssets
{
namespace
{
constexpr size_t kMaxSourceNameBytes = 256;
// Folders nested deeper than this are not scanned: a tree that deep is a loop or a mistake.
constexpr int kMaxScanDepth = 32;

std::string SlashPath(const std::string& path)
{
    std::string s = path;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The existing disk path of a backslash path, each part matched ignoring letter case.
bool ResolveSourcePath(const std::string& path, std::string& resolved)
{
    return FileSystem::ResolveDiskPath(SlashPath(path), resolved);
}

struct ListedEntry
{
    std::string name;
    bool folder = false;
    uint64_t writeTime = 0;
    uint32_t size = 0;
};

// The entries of a folder, sorted by name ignoring case so that every run meets them in the
// same order. Entries whose name begins with '.' are hidden; a symbolic link to a folder is
// not followed (loops, and escapes from the source tree).
std::vector<ListedEntry> ListEntries(const std::string& folder)
{
    std::vector<ListedEntry> entries;
    std::string resolved;
    if (!ResolveSourcePath(folder, resolved))
        return entries;
    DIR* dir = ::opendir(resolved.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = resolved + "/" + entry->d_name;
        struct stat linkInfo
        {
        };
        if (::lstat(path.c_str(), &linkInfo) != 0)
            continue;
        struct stat info = linkInfo;
        if (S_ISLNK(linkInfo.st_mode))
        {
            if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
                continue;
        }
        ListedEntry listed;
        listed.name = entry->d_name;
        listed.folder = S_ISDIR(info.st_mode);
        if (!listed.folder && !S_ISREG(info.st_mode))
            continue;
        if (!listed.folder)
        {
            listed.writeTime = FileSystem::GetDiskFileTime(path.c_str());
            listed.size = static_cast<uint32_t>(info.st_size);
        }
        entries.push_back(std::move(listed));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b)
              {
                  const int order = StrICompare(a.name.c_str(), b.name.c_str());
                  return order != 0 ? order < 0 : a.name < b.name;
              });
    return entries;
}
} // namespace

int Database::GetSourceIndex(const char* name, bool create, uint8_t kind, uint16_t zone,
                             const char* extension)
{
    if (name == nullptr || name[0] == 0 || extension == nullptr || extension[0] == 0)
        return -1;
    if (std::strlen(name) >= kMaxSourceNameBytes)
        return -1;

    // Only the part after the last folder separator, lower case, without leading blanks.
    char stem[kMaxSourceNameBytes + 1] = {};
    size_t length = 0;
    ptrdiff_t lastDot = -1;
    for (const char* c = name; *c != 0; ++c)
    {
        if (*c == '/' || *c == '\\')
        {
            length = 0;
            lastDot = -1;
            continue;
        }
        if (*c == ' ' && length == 0)
            continue;
        if (*c == '.')
            lastDot = static_cast<ptrdiff_t>(length);
        stem[length++] = AsciiLower(*c);
    }
    if (lastDot >= 0)
        length = static_cast<size_t>(lastDot);
    while (length > 0 && stem[length - 1] == ' ')
        --length;
    if (length == 0)
        return -1;
    const size_t extensionLength = std::strlen(extension);
    if (length + extensionLength + 2 > kMaxSourceNameBytes)
        return -1;
    stem[length++] = '.';
    std::memcpy(stem + length, extension, extensionLength);
    length += extensionLength;

    uint8_t key[kMaxSourceNameBytes + kSourceKeyExtraSize];
    WriteSourceKey(key, 0, zone, kind, stem, length);
    int32_t index = -1;
    {
        CriticalSectionLock guard(lock);
        index = sourceIndexByKey.Find(key);
    }
    if (refreshFileTimes)
        RefreshSourceFile(index);
    if (index >= 0 || !create)
        return index;
    return AddSource(key, length + kSourceKeyExtraSize, -1, 0, 0);
}

int32_t Database::AddSource(const uint8_t* key, size_t keySize, int32_t folder, uint64_t writeTime,
                            uint32_t size)
{
    auto* block = new uint8_t[keySize];
    std::memcpy(block, key, keySize);
    SourceEntry entry;
    entry.key = block;
    entry.folder = folder;
    entry.record = -1;
    entry.writeTimeLow = static_cast<uint32_t>(writeTime);
    entry.writeTimeHigh = static_cast<uint32_t>(writeTime >> 32);
    entry.size = size;
    CriticalSectionLock guard(lock);
    const auto index = static_cast<int32_t>(sources.size());
    sources.push_back(entry);
    sourceIndexByKey.Insert(block, index);
    return index;
}

int32_t Database::AddSourceFolder(const char* folder)
{
    CriticalSectionLock guard(lock);
    sourceFolders.push_back(StrDup(folder));
    return static_cast<int32_t>(sourceFolders.size() - 1);
}

void Database::RefreshSourceFile(int index)
{
    if (static_cast<uint32_t>(index) >= sources.size())
        return;
    SourceEntry& entry = sources[static_cast<uint32_t>(index)];
    entry.writeTimeLow = 0;
    entry.writeTimeHigh = 0;
    entry.size = 0;
    if (static_cast<uint32_t>(entry.folder) >= sourceFolders.size() || entry.key == nullptr)
        return;
    const char* name = SourceKeyName(entry.key);
    if (name[0] == '.')
        return; // hidden
    std::string resolved;
    if (!ResolveSourcePath(std::string(sourceFolders[static_cast<uint32_t>(entry.folder)]) + "\\" + name,
                           resolved))
        return;
    struct stat info
    {
    };
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const uint64_t time = FileSystem::GetDiskFileTime(resolved.c_str());
    entry.writeTimeLow = static_cast<uint32_t>(time);
    entry.writeTimeHigh = static_cast<uint32_t>(time >> 32);
    entry.size = static_cast<uint32_t>(info.st_size);
}

const char* Database::GetSourceName(int index) const
{
    if (static_cast<uint32_t>(index) >= sources.size())
        return "INVALID_SOURCE_INDEX";
    const SourceEntry& entry = sources[static_cast<uint32_t>(index)];
    return entry.key != nullptr ? SourceKeyName(entry.key) : "NULL_SOURCE_NAME";
}

const char* Database::GetSourceNameLocked(int index)
{
    CriticalSectionLock guard(lock);
    if (static_cast<uint32_t>(index) >= sources.size())
        return nullptr;
    const SourceEntry& entry = sources[static_cast<uint32_t>(index)];
    return entry.key != nullptr ? SourceKeyName(entry.key) : nullptr;
}

bool Database::GetSourcePath(int index, std::string& path) const
{
    path.clear();
    if (static_cast<uint32_t>(index) >= sources.size())
        return false;
    const SourceEntry& entry = sources[static_cast<uint32_t>(index)];
    if (entry.key == nullptr || static_cast<uint32_t>(entry.folder) >= sourceFolders.size())
        return false;
    path = sourceFolders[static_cast<uint32_t>(entry.folder)];
    path += '\\';
    path += SourceKeyName(entry.key);
    return true;
}

bool Database::FindSourcePath(const char* name, uint8_t kind, uint16_t zone, const char* extension,
                              std::string& path)
{
    return GetSourcePath(GetSourceIndex(name, false, kind, zone, extension), path);
}

bool Database::FormatSourceStem(int index, char* text) const
{
    if (static_cast<uint32_t>(index) >= sources.size())
    {
        SafeStrCopy(text, kSourceStemSize, "@");
        return false;
    }
    const uint8_t* key = sources[static_cast<uint32_t>(index)].key;
    if (key == nullptr)
    {
        SafeStrCopy(text, kSourceStemSize, "~");
        return false;
    }
    const char* name = SourceKeyName(key);
    const size_t nameLength = std::strlen(name);
    // Only the last extension goes, and only one of one to four characters.
    size_t extensionLength = 0;
    for (size_t d = 2; d <= 5; ++d)
    {
        if (nameLength > d && name[nameLength - d] == '.')
        {
            extensionLength = d;
            break;
        }
    }
    SafeFormat(text, kSourceStemSize, "%s.%d.%d.%s", KindCode(SourceKeyKind(key)), SourceKeyNumber(key),
               SourceKeyZone(key), name);
    const size_t textLength = std::strlen(text);
    if (extensionLength > 0 && textLength >= extensionLength &&
        std::strcmp(text + textLength - extensionLength, name + nameLength - extensionLength) == 0)
        text[textLength - extensionLength] = 0;
    return true;
}

bool Database::HaveAllSourceKinds() const
{
    for (int kind = 1; kind < kSourceKindCount; ++kind)
    {
        if (kindFound[kind] == 0)
            return false;
    }
    return true;
}

void Database::AddSourceRoot(int number, const char* path)
{
    std::string root = FileSystem::NormalizePath(path, '/', '\\');
    if (root.empty())
        return;
    if (root.back() == '\\')
        root.pop_back();
    sourceRoots.push_back(SourceRoot{number, root});
}

void Database::ScanSourceFolder(SourceKey* key, const char* folder)
{
    if (key == nullptr || folder == nullptr)
        return;
    ScanFolder(key, folder, 0);
}

void Database::ScanFolder(SourceKey* key, const std::string& folder, int depth)
{
    if (depth > kMaxScanDepth)
        return;
    int32_t folderIndex = -1;
    for (const ListedEntry& entry : ListEntries(folder))
    {
        // The name lower-cased into the key, noting where its extension begins.
        const size_t length = std::min(entry.name.size(), sizeof(key->name) - 1);
        const char* extension = nullptr;
        for (size_t i = 0; i < length; ++i)
        {
            key->name[i] = AsciiLower(entry.name[i]);
            if (key->name[i] == '.')
                extension = key->name + i + 1;
        }
        key->name[length] = 0;

        if (entry.folder)
        {
            const std::string subfolder = folder + "\\" + key->name;
            const uint16_t zone = key->zone;
            if (zone == 0 && StrIStartsWith(key->name, "zone"))
            {
                const int32_t number = std::atoi(key->name + 4);
                if (number > 0)
                    key->zone = static_cast<uint16_t>(number);
            }
            ScanFolder(key, subfolder, depth + 1);
            key->zone = zone;
            continue;
        }
        if (extension == nullptr)
            continue;
        if (!IsExtensionAccepted(key->kind, extension))
        {
            if ((std::strcmp(key->name, kMainFigureSourceMarker) == 0 ||
                 std::strcmp(key->name, kMainSourceMarker) == 0) &&
                key->kind < kSourceKindCount)
                kindFound[key->kind] = 1;
            continue;
        }

        uint8_t stored[sizeof(key->name) + kSourceKeyExtraSize];
        WriteSourceKey(stored, key->number, key->zone, key->kind, key->name, length);
        int32_t existing = -1;
        {
            CriticalSectionLock guard(lock);
            existing = sourceIndexByKey.Find(stored);
        }
        if (existing < 0)
        {
            if (folderIndex < 0)
                folderIndex = AddSourceFolder(folder.c_str());
            AddSource(stored, length + kSourceKeyExtraSize, folderIndex, entry.writeTime, entry.size);
            continue;
        }
        SourceEntry& source = sources[static_cast<uint32_t>(existing)];
        const bool unseen = (source.writeTimeLow == 0 && source.writeTimeHigh == 0 && source.size == 0) ||
                            source.folder == -1;
        if (unseen)
        {
            if (folderIndex < 0)
                folderIndex = AddSourceFolder(folder.c_str());
            source.folder = folderIndex;
            source.writeTimeLow = static_cast<uint32_t>(entry.writeTime);
            source.writeTimeHigh = static_cast<uint32_t>(entry.writeTime >> 32);
            source.size = entry.size;
            continue;
        }
        const char* existingFolder = static_cast<uint32_t>(source.folder) < sourceFolders.size()
                                         ? sourceFolders[static_cast<uint32_t>(source.folder)]
                                         : "";
        std::fprintf(stderr, "duplicate filename %s in %s is hidden by the copy in %s\n", entry.name.c_str(),
                     folder.c_str(), existingFolder);
        std::fflush(stderr);
    }
}
} // namespace CorvAssets
