// Fuzz target: arbitrary bytes as a house's footprint and the parts of its design (graphic,
// offsets and height from the house), loaded into the design grid over a small catalogue with a
// three-part multi, validated, then edited by the server's tile edits and picked at each part.
#include "game/systems/HousingSystem.h"
#include "tests/support/net/FakeHousingServices.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Graphics 100..107 are pieces of kinds 1..8 (100 and 110..112 the multi's parts).
void FillCatalogue(HousingSystem& housing, qm::test::FakeHousingServices& services)
{
    for (int32_t kind = 1; kind <= 8; ++kind)
    {
        housing.SetTileTableEntry(99 + kind, kind, kind % 3);
        services.definitions[99 + kind] = static_cast<uint16_t>(0x1FFF >> (kind % 4));
    }
    for (int32_t part = 110; part <= 112; ++part)
    {
        housing.SetTileTableEntry(part, 1, 0);
        services.definitions[part] = 0x1FFF;
    }
    housing.SetMultiTableEntry(900, {{110, 0, 0, 0}, {111, 1, 0, 5}, {112, 0, 1, 10}});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096)
        return 0;
    qm::test::FakeHousingServices services;
    HousingSystem housing;
    FillCatalogue(housing, services);
    // Footprints from -8 to 39 tiles either way, so the refused sizes are reached too.
    services.PlaceHouse(static_cast<int8_t>(data[0]) % 48, static_cast<int8_t>(data[1]) % 48);
    housing.SetCustomizingFlag(true);
    if (!housing.SetHouse(1))
        return 0;
    housing.RefreshVisibility(data[2] % 4);
    housing.SetMode(1 + data[3] % 3);
    for (size_t at = 4; at + 4 <= size; at += 4)
    {
        const int32_t graphic = 99 + data[at] % 14;
        services.design.push_back(HouseMultiPart{graphic, static_cast<int8_t>(data[at + 1]) % 40,
                                                 static_cast<int8_t>(data[at + 2]) % 40,
                                                 static_cast<int8_t>(data[at + 3]), false});
    }
    housing.LoadHouseFromMultiData();
    housing.ValidateDesign();
    housing.HasUnsupportedComponent();
    std::vector<HousePickCandidate> picks;
    for (const HouseMultiPart& part : services.design)
    {
        housing.ApplyTemplateEdit(1 + (part.graphic % 3), part.graphic, part.x, part.y, part.z);
        housing.SelectTile(1 + part.graphic % 8, part.graphic, 0);
        housing.CanPlaceSelection(services.geometry.centreX + part.x, services.geometry.centreY + part.y, 0);
    }
    for (const auto& weak : services.created)
    {
        if (auto object = weak.lock())
            picks.push_back(
                HousePickCandidate{object.get(), true, object->x, object->y, object->z, object->graphic});
    }
    housing.SetTargeting(true);
    for (size_t index = 0; index < picks.size() && index < 64; ++index)
    {
        housing.OnButtonDown({picks[index]});
        housing.OnMouseMove({picks[index]});
        housing.OnButtonUp({picks[index]});
    }
    return 0;
}
