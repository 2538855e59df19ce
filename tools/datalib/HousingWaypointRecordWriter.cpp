// The housing catalogue and waypoint record writers.
#include "tools/datalib/HousingWaypointRecordWriter.h"

#include "tools/datalib/RecordWriter.h"

namespace
{

void WriteHousingPairs(RecordWriter& out, const std::vector<HousingPairRecord>& pairs,
                       const std::optional<uint32_t>& countOverride = std::nullopt)
{
    out.U32(countOverride.value_or(static_cast<uint32_t>(pairs.size())));
    for (const HousingPairRecord& pair : pairs)
        out.U32(pair.part).U32(pair.value);
}

template <typename T>
uint16_t SectionCount(const std::vector<T>& entries, const std::optional<uint16_t>& countOverride)
{
    return countOverride.value_or(static_cast<uint16_t>(entries.size()));
}

} // namespace

RecordBytes WriteCustomHousingPieces(const CustomHousingPiecesRecord& record)
{
    RecordWriter out;
    out.U32(record.componentCountOverride.value_or(static_cast<uint32_t>(record.components.size())));
    for (const HousingComponentRecord& component : record.components)
    {
        out.U32(component.number);
        out.U32(component.pieceSetCountOverride.value_or(static_cast<uint32_t>(component.pieceSets.size())));
        for (const HousingPieceSetRecord& set : component.pieceSets)
        {
            out.U32(set.category).U32(set.group).U32(set.expansionBits).U32(set.tooltip);
            WriteHousingPairs(out, set.tiles, set.tileCountOverride);
            WriteHousingPairs(out, set.multis);
            WriteHousingPairs(out, set.windows);
        }
    }
    return out.Take();
}

RecordBytes WriteWaypointInitData(const WaypointInitDataRecord& record)
{
    RecordWriter out;
    out.U16(record.version);
    out.U16(SectionCount(record.icons, record.countOverrides[0]));
    for (const WaypointTableRecord& icon : record.icons)
        out.U32(icon.id).U32(icon.nameId);
    out.U16(SectionCount(record.effects, record.countOverrides[1]));
    for (const WaypointTableRecord& effect : record.effects)
        out.U32(effect.id).U32(effect.nameId);
    out.U16(SectionCount(record.types, record.countOverrides[2]));
    for (const WaypointTypeRecord& type : record.types)
    {
        out.U32(type.nameId).U8(type.userType);
        for (const WaypointDisplayRecord& display : type.displays)
            out.U32(display.displayIndex).U8(display.displayed);
    }
    out.U16(SectionCount(record.waypoints, record.countOverrides[3]));
    for (const FixedWaypointRecord& waypoint : record.waypoints)
    {
        out.U32(waypoint.x).U32(waypoint.y).Put(waypoint.z).U8(waypoint.facet);
        out.U16(waypoint.type).U16(waypoint.flags).U32(waypoint.nameId);
    }
    return out.Take();
}
