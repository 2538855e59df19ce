// The demonstration world's containers and the items the test shard puts into them.
#include "tools/datalib/WorldDataWriter.h"

namespace
{
constexpr uint64_t kContainerFlag = 0x200000;
} // namespace

void AddDemoContainerObjects(WorldDataSet& data)
{
    struct Entry
    {
        uint32_t graphic;
        const char* name;
        bool container;
    };
    for (const Entry& entry :
         {Entry{demo_containers::kBackpack, "backpack", true}, Entry{demo_containers::kChest, "chest", true},
          Entry{demo_containers::kPouch, "pouch", true}, Entry{demo_containers::kGem, "gem", false},
          Entry{demo_containers::kCoins, "coins", false}, Entry{demo_containers::kBottle, "bottle", false},
          Entry{demo_containers::kScroll, "scroll", false}})
    {
        ObjectDefinitionRecord record;
        record.nameId = data.Strings().Id(entry.name);
        record.artId = entry.graphic;
        record.tileFlags = entry.container ? kContainerFlag : 0;
        data.AddObject(entry.graphic, record);
    }
}
