// Crash report message 0xF4: the record, its writers, the fault path and the stored file.
#include "net/login/CrashReport.h"

#include "core/system/CrashReportText.h"
#include "core/text/Lookup3.h"
#include "core/text/ProcessInfo.h"
#include "core/threads/Timer.h"
#include "platform/CrashSignals.h"
#include "platform/ModuleMap.h"
#include "platform/system/RegularFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char* const kStoredCrashReportName = "CrashReport.bin";

namespace
{
constexpr size_t kPathCapacity = 1024;
constexpr int kMaxFurtherFrames = 101;

// The fault path reads these as they are; a write racing a fault can at worst mix two names.
char g_account[32] = "noUser";
char g_character[32] = "noCharacter";
char g_host[15] = {};
char g_storePath[kPathCapacity] = {};
std::string g_folder;
std::atomic<uint32_t> g_loginStamp{0};
std::atomic<uint32_t> g_position{0}; // x in the high half, y in the low
std::atomic<uint16_t> g_heightFacet{0};
std::atomic<bool> g_gameConnected{false};

uint8_t LimitTo255(uint32_t value)
{
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

// An address as an offset within its module, or its low 32 bits outside any module; the name
// of the module follows the path's last '/' or '\'.
uint32_t StableAddress(uintptr_t address)
{
    int segment = 0;
    uintptr_t offset = 0;
    if (const LoadedModule* module = FindModuleOfAddress(address, &segment, &offset))
        return static_cast<uint32_t>(address - module->base);
    return static_cast<uint32_t>(address);
}

const char* LastPathPart(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
    {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

class ByteWriter
{
public:
    explicit ByteWriter(uint8_t* out) : m_out(out) {}
    void U8(uint8_t v) { m_out[m_size++] = v; }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void Bytes(const char* field, size_t width)
    {
        std::memcpy(m_out + m_size, field, width);
        m_size += width;
    }
    size_t Size() const { return m_size; }

private:
    uint8_t* m_out;
    size_t m_size = 0;
};

void WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}
} // namespace

void CrashReport::CopyText(char* field, size_t width, const char* text)
{
    size_t i = 0;
    for (; text != nullptr && i < width && text[i] != '\0'; ++i)
        field[i] = text[i];
    for (; i < width; ++i)
        field[i] = 0;
}

void CrashReport::SetStack(const uint32_t* frames, int frameCount)
{
    const int count =
        frameCount < 0 ? 0 : (frameCount > kCrashAddressSlots ? kCrashAddressSlots : frameCount);
    const int further = frameCount > kCrashAddressSlots ? frameCount - kCrashAddressSlots : 0;
    for (int i = 0; i < kCrashAddressSlots; ++i)
        addresses[i] = i < count ? frames[i] : 0;
    addressCount = static_cast<uint8_t>(count);
    framesNotRecorded = static_cast<uint8_t>(further > kMaxFurtherFrames ? kMaxFurtherFrames : further);
    addressHash = HashCrashAddresses(addresses);
}

void CopyCrashModuleName(char (&field)[100], const char* path)
{
    CrashReport::SetText(field, path != nullptr ? LastPathPart(path) : nullptr);
    field[sizeof field - 1] = 0;
}

uint32_t HashCrashAddresses(const uint32_t (&slots)[kCrashAddressSlots])
{
    uint8_t bytes[4 * kCrashAddressSlots];
    for (int i = 0; i < kCrashAddressSlots; ++i)
    {
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(slots[i] >> (8 * b)); // as the slots lie in memory
    }
    return hashlittle(bytes, sizeof bytes, 0);
}

QMNetMessageSendPtr CreateCrashReportMessage()
{
    return CreateGameMessage(0xF4, true);
}

void WriteCrashReport(const CrashReport& r, QMNetMessageSend& message)
{
    message.WriteUInt8(r.versionMajor);
    message.WriteUInt8(r.versionMinor);
    message.WriteUInt8(r.versionBuild);
    message.WriteUInt8(r.versionRevision);
    message.WriteUInt16(r.x);
    message.WriteUInt16(r.y);
    message.WriteUInt8(r.z);
    message.WriteUInt8(r.facet);
    message.WriteBytes(sizeof r.accountName, r.accountName, sizeof r.accountName);
    message.WriteBytes(sizeof r.characterName, r.characterName, sizeof r.characterName);
    message.WriteBytes(sizeof r.hostAddress, r.hostAddress, sizeof r.hostAddress);
    message.WriteUInt32(r.timeInWorld);
    message.WriteUInt32(r.exceptionCode);
    message.WriteBytes(sizeof r.moduleName, r.moduleName, sizeof r.moduleName);
    message.WriteBytes(sizeof r.reason, r.reason, sizeof r.reason);
    message.WriteUInt8(r.framesNotRecorded);
    message.WriteUInt32(r.addressHash);
    const uint8_t count = r.addressCount > kCrashAddressSlots ? kCrashAddressSlots : r.addressCount;
    message.WriteUInt8(count);
    for (int i = 0; i < count; ++i)
        message.WriteUInt32(r.addresses[i]);
}

size_t EncodeCrashReport(const CrashReport& r, uint8_t (&out)[kCrashReportMaxSize])
{
    const uint8_t count = r.addressCount > kCrashAddressSlots ? kCrashAddressSlots : r.addressCount;
    const size_t size = kCrashReportFixedSize + 4u * count;
    ByteWriter w(out);
    w.U8(0xF4);
    w.U16(static_cast<uint16_t>(size));
    w.U8(r.versionMajor);
    w.U8(r.versionMinor);
    w.U8(r.versionBuild);
    w.U8(r.versionRevision);
    w.U16(r.x);
    w.U16(r.y);
    w.U8(r.z);
    w.U8(r.facet);
    w.Bytes(r.accountName, sizeof r.accountName);
    w.Bytes(r.characterName, sizeof r.characterName);
    w.Bytes(r.hostAddress, sizeof r.hostAddress);
    w.U32(r.timeInWorld);
    w.U32(r.exceptionCode);
    w.Bytes(r.moduleName, sizeof r.moduleName);
    w.Bytes(r.reason, sizeof r.reason);
    w.U8(r.framesNotRecorded);
    w.U32(r.addressHash);
    w.U8(count);
    for (int i = 0; i < count; ++i)
        w.U32(r.addresses[i]);
    return w.Size();
}

void SetCrashReportNames(const std::string& account, const std::string& character)
{
    CrashReport::SetText(g_account, account.c_str());
    CrashReport::SetText(g_character, character.c_str());
}

void SetCrashReportHostAddress(const std::string& dotted)
{
    CrashReport::SetText(g_host, dotted.c_str());
}

void SetCrashReportLoginStamp(uint32_t milliseconds)
{
    g_loginStamp.store(milliseconds);
}

void SetCrashReportPosition(uint16_t x, uint16_t y, uint8_t z, uint8_t facet)
{
    g_position.store((uint32_t{x} << 16) | y);
    g_heightFacet.store(static_cast<uint16_t>((z << 8) | facet));
}

void SetCrashReportGameConnected(bool connected)
{
    g_gameConnected.store(connected);
}

void SetCrashReportFolder(const std::string& folder)
{
    g_storePath[0] = '\0';
    g_folder = folder;
    if (folder.empty())
        return;
    const std::string path = folder + "/" + kStoredCrashReportName;
    if (path.size() < kPathCapacity)
        std::memcpy(g_storePath, path.c_str(), path.size() + 1);
}

std::string GetCrashReportFolder()
{
    return g_folder;
}

std::string LookUpHostAddressText()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(result);
    return ok ? std::string(text) : std::string();
}

void BuildCrashReport(CrashReport& r, const CrashContext* context, const char* reason)
{
    r = CrashReport();
    if (context != nullptr)
    {
        int segment = 0;
        uintptr_t offset = 0;
        if (const LoadedModule* module = FindModuleOfAddress(context->instructionAddress, &segment, &offset))
            CopyCrashModuleName(r.moduleName, module->path);
        r.exceptionCode = context->exceptionCode;

        uintptr_t table[kCrashReturnAddressCount] = {};
        int count = 0;
        int further = 0;
        CollectReturnAddresses(*context, table, &count, &further);
        uint32_t stable[kCrashAddressSlots] = {};
        for (int i = 0; i < count && i < kCrashAddressSlots; ++i)
            stable[i] = StableAddress(table[i]);
        r.SetStack(stable, count + (further > kMaxFurtherFrames ? kMaxFurtherFrames : further));
    }
    else
    {
        r.SetStack(nullptr, 0);
    }

    uint32_t version[kCrashReportVersionCount] = {};
    GetCrashReportVersion(version);
    r.versionMajor = LimitTo255(version[1]);
    r.versionMinor = LimitTo255(version[2]);
    r.versionBuild = LimitTo255(version[3]);
    r.versionRevision = LimitTo255(version[4]);

    const uint32_t position = g_position.load();
    r.x = static_cast<uint16_t>(position >> 16);
    r.y = static_cast<uint16_t>(position);
    const uint16_t heightFacet = g_heightFacet.load();
    r.z = static_cast<uint8_t>(heightFacet >> 8);
    r.facet = static_cast<uint8_t>(heightFacet);

    std::memcpy(r.accountName, g_account, sizeof r.accountName);
    std::memcpy(r.characterName, g_character, sizeof r.characterName);
    std::memcpy(r.hostAddress, g_host, sizeof r.hostAddress);
    if (reason != nullptr)
        CrashReport::SetText(r.reason, reason);
    r.timeInWorld = static_cast<uint32_t>(GetTimeMs()) - g_loginStamp.load();
}

void SendCrashReport(const CrashContext* context, const char* reason)
{
    if (!g_gameConnected.load() || g_storePath[0] == '\0')
        return;
    CrashReport record;
    BuildCrashReport(record, context, reason);
    uint8_t bytes[kCrashReportMaxSize];
    const size_t size = EncodeCrashReport(record, bytes);
    const int fd = open(g_storePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteAll(fd, bytes, size);
    close(fd);
}

void SendCrashReport(const char* reason, const CrashContext* context)
{
    SendCrashReport(context, reason);
}

void SendCrashReportFromFault(const CrashContext& context, const char* reason)
{
    SendCrashReport(&context, reason);
}

bool ParseStoredCrashReport(const uint8_t* data, size_t size, std::vector<uint8_t>& body)
{
    if (data == nullptr || size < kCrashReportFixedSize || size > kCrashReportMaxSize || data[0] != 0xF4)
        return false;
    const size_t length = (size_t{data[1]} << 8) | data[2];
    const size_t count = data[kCrashReportFixedSize - 1];
    if (length != size || count > kCrashAddressSlots || kCrashReportFixedSize + 4 * count != size)
        return false;
    body.assign(data + 3, data + size);
    return true;
}

QMNetMessageSendPtr TakeStoredCrashReport(const std::string& folder)
{
    if (folder.empty())
        return nullptr;
    const std::string path = folder + "/" + kStoredCrashReportName;
    // Only a regular file of a report's size at most: anything else put there goes unread.
    std::vector<uint8_t> bytes;
    const bool read = plat::ReadRegularFile(path.c_str(), kCrashReportMaxSize, bytes);
    struct stat info
    {
    };
    if (read || ::lstat(path.c_str(), &info) == 0)
        std::remove(path.c_str()); // sent or not, a stored report goes only once
    std::vector<uint8_t> body;
    if (!read || !ParseStoredCrashReport(bytes.data(), bytes.size(), body))
        return nullptr;
    QMNetMessageSendPtr message = CreateCrashReportMessage();
    message->WriteBytes(body.data(), static_cast<uint32_t>(body.size()));
    return message->FinalizeLength() ? message : nullptr;
}
