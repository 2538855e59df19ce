// The crash report message 0xF4. A fault cannot safely reach the game connection, so the fault
// path only writes the finished message to a file in the settings folder; the next session
// sends that file right after its login is confirmed and deletes it. Everything the fault path
// reads sits in fixed buffers filled beforehand, and it writes through async-signal-safe calls.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CrashContext;

constexpr int kCrashAddressSlots = 20;
constexpr size_t kCrashReportFixedSize = 306;
constexpr size_t kCrashReportMaxSize = kCrashReportFixedSize + 4 * kCrashAddressSlots;
// The stored report's name in the settings folder.
extern const char* const kStoredCrashReportName;

struct CrashReport
{
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    uint8_t versionBuild = 0;
    uint8_t versionRevision = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t z = 0;
    uint8_t facet = 0;
    // Text fields hold their bytes cut at the field's width; a full field has no terminator.
    char accountName[32] = {};
    char characterName[32] = {};
    char hostAddress[15] = {};
    uint32_t timeInWorld = 0;
    uint32_t exceptionCode = 0;
    char moduleName[100] = {};
    char reason[100] = {};
    uint8_t framesNotRecorded = 0;
    uint32_t addressHash = 0;
    uint8_t addressCount = 0;
    uint32_t addresses[kCrashAddressSlots] = {};

    // Copies text into a field: cut at the width, zero-filled.
    template <size_t N> static void SetText(char (&field)[N], const char* text) { CopyText(field, N, text); }
    static void CopyText(char* field, size_t width, const char* text);
    // Stores the first 20 frames, the count of further ones (at most 101, where the walk
    // stops) and the hash of all 20 slots, empty ones zero.
    void SetStack(const uint32_t* frames, int frameCount);
};

// The part of a module path after its last '/' or '\\', at most 99 characters.
void CopyCrashModuleName(char (&field)[100], const char* path);
uint32_t HashCrashAddresses(const uint32_t (&slots)[kCrashAddressSlots]);

QMNetMessageSendPtr CreateCrashReportMessage();
void WriteCrashReport(const CrashReport& record, QMNetMessageSend& message);
// The same bytes as CreateCrashReportMessage + WriteCrashReport, into a caller's buffer and
// without allocating; returns the message length.
size_t EncodeCrashReport(const CrashReport& record, uint8_t (&out)[kCrashReportMaxSize]);

// What the fault path copies, set by the login road and the shell while nothing is failing.
void SetCrashReportNames(const std::string& account, const std::string& character);
void SetCrashReportHostAddress(const std::string& dotted);
void SetCrashReportLoginStamp(uint32_t milliseconds);
void SetCrashReportPosition(uint16_t x, uint16_t y, uint8_t z, uint8_t facet);
void SetCrashReportGameConnected(bool connected);
// The folder the stored report goes to; empty: no report is stored.
void SetCrashReportFolder(const std::string& folder);
std::string GetCrashReportFolder();
// The host's first IPv4 address as dotted text, or empty; may block on the name lookup.
std::string LookUpHostAddressText();

// Fills a report from a fault (null: no fault context) and the stored values.
void BuildCrashReport(CrashReport& record, const CrashContext* context, const char* reason);
// Builds the report and, when the game connection was connected, stores it for the next
// session. Async-signal-safe. Both argument orders are accepted.
void SendCrashReport(const CrashContext* context, const char* reason);
void SendCrashReport(const char* reason, const CrashContext* context);
// The shell's fault sender.
void SendCrashReportFromFault(const CrashContext& context, const char* reason);

// Checks a stored report's bytes: 306 to 386 bytes, id 0xF4, its length field equal to its
// size and an address count of at most 20 that fits the size. The body after the 3-byte header
// goes to `body`.
bool ParseStoredCrashReport(const uint8_t* data, size_t size, std::vector<uint8_t>& body);
// Reads and deletes the stored report in `folder`; a valid one becomes a message ready to send.
QMNetMessageSendPtr TakeStoredCrashReport(const std::string& folder);
