// The house-contents notice and the last-location record.
#include "world/data/HouseContentsMessage.h"

#include <mutex>

namespace
{
// The crash report reads the record from its own thread.
std::mutex g_lastLocationLock;
LastLocationRecord g_lastLocation;
} // namespace

LastLocationRecord GetLastLocation()
{
    std::lock_guard<std::mutex> guard(g_lastLocationLock);
    return g_lastLocation;
}

LastLocationRecord SetLastLocation(int32_t x, int32_t y, int32_t z)
{
    std::lock_guard<std::mutex> guard(g_lastLocationLock);
    g_lastLocation.x = x;
    g_lastLocation.y = y;
    g_lastLocation.z = z;
    return g_lastLocation;
}

LastLocationRecord SetLastFacet(int32_t facet)
{
    std::lock_guard<std::mutex> guard(g_lastLocationLock);
    g_lastLocation.facet = facet;
    return g_lastLocation;
}

QMNetMessageSendPtr CreateHouseContentsMessage()
{
    return CreateGameMessage(kHouseContentsMessageId, false);
}

const QMNetMessageSendPtr& AppendMessageByte(const QMNetMessageSendPtr& message, uint8_t value)
{
    if (message != nullptr)
        message->WriteBytes(1, &value, 1);
    return message;
}

QMNetMessageSendPtr BuildHouseContentsMessage(uint8_t displayAll)
{
    return AppendMessageByte(CreateHouseContentsMessage(), displayAll);
}
