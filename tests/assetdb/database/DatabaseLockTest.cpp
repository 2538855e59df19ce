// The database's lock: readers that take it (source names, pooled strings) run on other
// threads while the driving thread adds sources, interns strings and appends records.
#include "assetdb/database/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace CorvAssets;

namespace
{
TEST(AssetDatabaseLockTest, LockedReadersRunBesideAppendsAndInterning)
{
    Database db;
    constexpr int kCount = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
    {
        readers.emplace_back(
            [&, t]
            {
                int i = t;
                while (!done.load())
                {
                    i = (i * 7 + 13) % kCount;
                    if (const char* name = db.GetSourceNameLocked(i))
                    {
                        if (std::string(name) != "s" + std::to_string(i) + ".dds")
                            badReads.fetch_add(1);
                    }
                    if (const char* text = db.GetString(i))
                    {
                        if (std::string(text) != "text " + std::to_string(i))
                            badReads.fetch_add(1);
                    }
                }
            });
    }
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(db.GetSourceIndex(("s" + std::to_string(i)).c_str(), true, kKindFixtures, 0, "dds"), i);
        ASSERT_EQ(db.InternString(("text " + std::to_string(i)).c_str()), i);
        ASSERT_EQ(db.AppendRecord(db.textures, new uint8_t[60]()), i);
    }
    done.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(db.sources.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(db.InternString("TEXT 17"), 17);
}
} // namespace
