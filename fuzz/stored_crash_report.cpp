// Fuzz target for a failed session's stored crash report: the bytes are checked and, when they
// pass, become the 0xF4 message that would be sent.
#include "net/core/MessageDefinitionTable.h"
#include "net/login/CrashReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool table = (CreateMessageDefinitionTable(), true);
    (void)table;
    std::vector<uint8_t> body;
    if (!ParseStoredCrashReport(data, size, body))
        return 0;
    if (body.size() + 3 != size || size < kCrashReportFixedSize || size > kCrashReportMaxSize)
        std::abort();
    QMNetMessageSendPtr message = CreateCrashReportMessage();
    message->WriteBytes(body.data(), static_cast<uint32_t>(body.size()));
    if (!message->FinalizeLength() || message->GetBuffer()->GetSize() != size)
        std::abort();
    return 0;
}
