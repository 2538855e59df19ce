// The demonstration world's tent, placed through the multi target request. Its pieces are the
// housing catalogue's, whose object definitions the catalogue adds.
#include "tools/datalib/WorldDataWriter.h"

void AddDemoPlacementMulti(WorldDataSet& data)
{
    using namespace demo_housing;
    MultiCollectionRecord tent;
    tent.collectionId = demo_placement::kTentMulti;
    tent.components = {
        MultiComponentRecord{static_cast<uint16_t>(kFloorGraphic), 0, 0, 0, 0, 0, {}},
        MultiComponentRecord{static_cast<uint16_t>(kWallGraphic), -1, 0, 0, 0, 0, {}},
        MultiComponentRecord{static_cast<uint16_t>(kWallGraphic), 0, -1, 0, 0, 0, {}},
        MultiComponentRecord{static_cast<uint16_t>(kWindowGraphic), 1, -1, 0, 1, 0, {}},
    };
    data.AddMultiCollection(demo_placement::kTentMulti, tent);
}
