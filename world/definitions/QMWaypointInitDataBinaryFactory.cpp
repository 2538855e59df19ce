// Waypoint initialisation records: a version word, then four sections (icons, effects, types,
// fixed waypoints), each a 16-bit count and packed entries. Each count is held to what the bytes
// left can hold, and the first field that does not fit ends the read; the entry it cut keeps
// what was read, zero elsewhere.
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"

#include "world/definitions/DefinitionRecordCursor.h"
#include "world/definitions/QMWaypointInitData.h"

namespace
{

constexpr uint32_t kWaypointTableEntrySize = 8;
constexpr uint32_t kWaypointTypeEntrySize = 20;
constexpr uint32_t kFixedWaypointSize = 18;
// The only byte that makes a type one the player may create.
constexpr uint8_t kUserTypeByte = 1;

uint32_t ReadSectionCount(DefinitionRecordCursor& reader, uint32_t entrySize)
{
    uint16_t count = 0;
    if (!reader.Read(count))
        return 0;
    return reader.BoundCount(count, entrySize);
}

WaypointTableEntry ReadWaypointTableEntry(DefinitionRecordCursor& reader)
{
    WaypointTableEntry entry;
    reader.Read(entry.id);
    reader.Read(entry.nameId);
    return entry;
}

WaypointTypeEntry ReadWaypointTypeEntry(DefinitionRecordCursor& reader)
{
    WaypointTypeEntry entry;
    reader.Read(entry.nameId);
    uint8_t userType = 0;
    reader.Read(userType);
    entry.userType = userType == kUserTypeByte;
    for (WaypointTypeDisplay& display : entry.displays)
    {
        reader.Read(display.displayIndex);
        reader.Read(display.displayed);
    }
    return entry;
}

FixedWaypoint ReadFixedWaypoint(DefinitionRecordCursor& reader)
{
    FixedWaypoint waypoint;
    int8_t z = 0;
    reader.Read(waypoint.position.x);
    reader.Read(waypoint.position.y);
    reader.Read(z);
    waypoint.position.z = z;
    reader.Read(waypoint.facet);
    reader.Read(waypoint.type);
    reader.Read(waypoint.flags);
    reader.Read(waypoint.nameId);
    return waypoint;
}

} // namespace

std::shared_ptr<QMWaypointInitData> QMWaypointInitDataBinaryFactory::Read(const std::shared_ptr<Blob>& blob,
                                                                          bool& ok)
{
    if (!blob)
        return {};
    DefinitionRecordCursor reader(blob, ok);
    uint16_t version = 0;
    reader.Read(version);
    if (version != kVersion)
    {
        ok = false;
        return {};
    }
    auto data = std::make_shared<QMWaypointInitData>();
    uint32_t count = ReadSectionCount(reader, kWaypointTableEntrySize);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
        data->AddIcon(ReadWaypointTableEntry(reader));
    count = ReadSectionCount(reader, kWaypointTableEntrySize);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
        data->AddEffect(ReadWaypointTableEntry(reader));
    count = ReadSectionCount(reader, kWaypointTypeEntrySize);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
        data->SetType(i, ReadWaypointTypeEntry(reader));
    count = ReadSectionCount(reader, kFixedWaypointSize);
    for (uint32_t i = 0; i < count && !reader.Stopped(); ++i)
        data->AddWaypoint(ReadFixedWaypoint(reader));
    return data;
}

std::shared_ptr<IAsset> QMWaypointInitDataBinaryFactory::CreateAssetFromRecord(
    uint8_t /*typeId*/, uint32_t /*number*/, uint32_t /*typeWord*/, const std::shared_ptr<Blob>& blob)
{
    bool ok = true;
    return Read(blob, ok);
}
