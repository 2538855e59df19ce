#include "files/assets/AssetManager.h"
#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/AssetMap.h"
#include "files/assets/AssetRequest.h"
#include "files/assets/BinaryAsset.h"
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

std::string AssetText(const std::shared_ptr<IAsset>& asset)
{
    const auto* binary = dynamic_cast<const BinaryAsset*>(asset.get());
    if (binary == nullptr)
        return "<none>";
    return std::string(reinterpret_cast<const char*>(binary->GetData()), binary->GetMemorySize());
}

// A packed factory that counts its builds and reads one dictionary string from its record.
class CountingFactory final : public AssetFactory
{
public:
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t typeId, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>& blob) override
    {
        ++builds;
        lastType = typeId;
        uint32_t cursor = 0;
        bool ok = true;
        ReadBlobDictionaryString(*blob, cursor, lastString, ok);
        return std::make_shared<BinaryAsset>(blob);
    }
    uint32_t GetFormat() const override { return kFormatPacked; }

    std::atomic<int> builds{0};
    uint8_t lastType = 0;
    std::string lastString;
};

// A handler that builds from the mapping itself.
class MappingHandler final : public IResourceType
{
public:
    std::shared_ptr<IAsset> CreateAsset(uint8_t, uint32_t, uint32_t, const FileMapping& mapping) override
    {
        seen = mapping;
        ++calls;
        return mapping.fileName.empty() ? nullptr : std::make_shared<BinaryAsset>(nullptr);
    }
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>&) override
    {
        return {};
    }
    uint32_t GetFormat() const override { return kFormatRaw; }
    bool ReadsRecord() const override { return false; }

    FileMapping seen;
    int calls = 0;
};

constexpr const char* kAssetMap = R"(<assetmap>
  <simplemap resourcetype="25" resourcenumber="1" filename="files/one.bin"/>
  <simplemap resourcetype="25" resourcenumber="3" filename="files/three.bin"/>
  <simplemap resourcetype="25" resourcenumber="4" filename="files/late.bin"/>
  <patternmap resourcetype="5" fileFormat="packed" directory="defs/" prefix="d" padding="3" suffix=".rec"/>
  <patternmap resourcetype="7" directory="vis/" suffix=".v"/>
  <bitmaskmap resourcetype="9" fileFormat="raw" directory="sectors/" suffix=".bin">
    <section mask="FFFFFFC0" isDirectory="1"/><section mask="3F" prefix="f"/>
  </bitmaskmap>
  <simplemap resourcetype="23" resourcenumber="0" filename="shared.bin"/>
</assetmap>)";

class AssetManagerTest : public ::testing::Test
{
protected:
    void WriteArchive(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& entries,
                      uint16_t mode = 1)
    {
        QmpWriter writer;
        for (const auto& [entry, bytes] : entries)
            writer.Add(entry, bytes, mode);
        ASSERT_TRUE(writer.WriteFile(m_folder / name));
    }
    // MainMisc.qmp with the loader files and a few assets.
    void WriteMainMisc(const Bytes& preCache = {})
    {
        std::vector<std::pair<std::string, Bytes>> entries = {
            {"Data/assetmap.xml", TextBytes(kAssetMap)},
            {"Build/StringDictionary/string_dictionary.bin", MakeStringDictionary({"zero", "one", "two"}, 8)},
            {"files/one.bin", MakeTestBytes(100, 1)},
            {"files/three.bin", TextBytes("three")},
            {"defs/d007.rec", Bytes{2, 0, 0, 0, 9, 9}},
            {"defs/d008.rec", Bytes{1, 0, 0, 0}},
            {"sectors/2/f5.bin", TextBytes("sector")},
        };
        if (!preCache.empty())
            entries.push_back({"Data/PreCacheList.dat", preCache});
        WriteArchive("MainMisc.qmp", entries);
    }
    AssetManager& StartManager()
    {
        EXPECT_TRUE(CreateAssetManager());
        AssetManager& manager = *GetAssetManager();
        manager.MountPackages();
        manager.LoadStringDictionary();
        return manager;
    }

    ScopedWorkingFolder m_working;
    const ScopedTempFolder& m_folder = m_working.Folder();
};

TEST_F(AssetManagerTest, AnimationFramePackagesMountOnlyWhenPresentInAscendingOrder)
{
    WriteArchive("AnimationFrame.qmp", {{"x.bin", TextBytes("zero")}, {"only0.bin", TextBytes("0")}});
    WriteArchive("AnimationFrame3.qmp", {{"x.bin", TextBytes("three")}});
    StartManager();
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 2u);
    EXPECT_EQ(ReadArchivedText("x.bin"), "three");
    EXPECT_EQ(ReadArchivedText("only0.bin"), "0");
}

TEST_F(AssetManagerTest, TypeWithoutHandlerYieldsTheFilesBytes)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    const auto asset = manager.AcquireAsset(AssetKey::Make(1, 25), false);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetMemorySize(), 100u);
    const Bytes expected = MakeTestBytes(100, 1);
    EXPECT_EQ(std::memcmp(dynamic_cast<BinaryAsset&>(*asset).GetData(), expected.data(), 100), 0);
    // The second request is answered from the cache: the same object.
    EXPECT_EQ(manager.AcquireAsset(AssetKey::Make(1, 25), false), asset);
    EXPECT_EQ(AssetText(manager.AcquireAsset(AssetKey::Make(0x85, 9), false)), "sector");
}

TEST_F(AssetManagerTest, RegisteredFactoryBuildsFromTheRecordWithDictionaryStrings)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    auto factory = std::make_shared<CountingFactory>();
    manager.GetRegistry().Register(5, factory);
    ASSERT_NE(manager.AcquireAsset(AssetKey::Make(7, 5), false), nullptr);
    EXPECT_EQ(factory->builds, 1);
    EXPECT_EQ(factory->lastType, 5);
    EXPECT_EQ(factory->lastString, "two");
    EXPECT_EQ(manager.GetDictionarySize(), 3u);
}

TEST_F(AssetManagerTest, FailedLoadStaysFailedUntilBypassed)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    const AssetKey key = AssetKey::Make(4, 25); // mapped, but no archive holds files/late.bin
    EXPECT_EQ(manager.AcquireAsset(key, false), nullptr);
    WriteArchive("late.qmp", {{"files/late.bin", TextBytes("late")}});
    ASSERT_TRUE(FileSystem::MountArchive("late.qmp"));
    EXPECT_EQ(manager.AcquireAsset(key, false), nullptr);
    EXPECT_EQ(AssetText(manager.AcquireAsset(key, true)), "late");
    EXPECT_EQ(AssetText(manager.AcquireAsset(key, false)), "late");
}

TEST_F(AssetManagerTest, RequestResultsFollowTheKeysWithTheirStatuses)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(1, 25));
    request->AddKey(AssetKey::Make(2, 25)); // no mapping
    request->AddKey(AssetKey::Make(3, 25));
    manager.FulfillRequests(request);
    ASSERT_EQ(request->GetResults().size(), 3u);
    const int expected[] = {0, 1, 0};
    for (size_t i = 0; i < 3; ++i)
    {
        const AssetRequestResult& result = request->GetResults()[i];
        EXPECT_EQ(result.status, expected[i]) << i;
        EXPECT_EQ(result.number, request->GetKeys()[i].number);
        EXPECT_EQ(result.typeWord, 25u << 24);
        EXPECT_EQ(result.asset != nullptr, expected[i] == 0);
    }
    manager.FulfillRequests(request);
    EXPECT_EQ(request->GetResults().size(), 6u);
    auto empty = std::make_shared<AssetRequest>();
    manager.FulfillRequests(empty);
    EXPECT_TRUE(empty->GetResults().empty());
}

TEST_F(AssetManagerTest, PrecacheLoadsEveryWholeKeyAnewAndIgnoresARemainder)
{
    Bytes list = MakeKeyList({AssetKey::Make(7, 5), AssetKey::Make(8, 5)});
    list.insert(list.end(), {1, 2, 3, 4}); // 20 bytes
    WriteMainMisc(list);
    AssetManager& manager = StartManager();
    auto factory = std::make_shared<CountingFactory>();
    manager.GetRegistry().Register(5, factory);
    manager.AcquireAsset(AssetKey::Make(7, 5), false);
    manager.PrecacheListedAssets();
    EXPECT_EQ(factory->builds, 3);
    EXPECT_EQ(manager.GetCache().GetEntryCount(), 2u);
}

TEST_F(AssetManagerTest, FacetVariantsSwitchAndComeBackMountedLast)
{
    WriteMainMisc();
    WriteArchive("facet0.qmp", {{"shared.bin", TextBytes("facet0")}});
    WriteArchive("facet5x.qmp", {{"shared.bin", TextBytes("facet5x")}});
    WriteArchive("Texture.qmp", {{"shared.bin", TextBytes("texture")}});
    AssetManager& manager = StartManager();
    EXPECT_EQ(ReadArchivedText("shared.bin"), "texture");
    EXPECT_EQ(AssetText(manager.AcquireAsset(AssetKey::Make(0, 23), false)), "texture");
    manager.SelectFacetVariants(true);
    EXPECT_TRUE(manager.AreFacetVariantsSelected());
    EXPECT_EQ(manager.GetCache().GetEntryCount(), 0u);
    EXPECT_EQ(ReadArchivedText("shared.bin"), "facet5x");
    manager.SelectFacetVariants(false);
    EXPECT_EQ(ReadArchivedText("shared.bin"), "facet0");
    EXPECT_EQ(manager.GetCache().GetEntryCount(), 0u);
    // The map was read again after the switch.
    EXPECT_EQ(AssetText(manager.AcquireAsset(AssetKey::Make(0, 23), false)), "facet0");
}

TEST_F(AssetManagerTest, FacetSwitchWaitsForLoadsInFlight)
{
    WriteMainMisc();
    WriteArchive("facet0.qmp", {{"shared.bin", TextBytes("facet0")}});
    WriteArchive("facet0x.qmp", {{"shared.bin", TextBytes("facet0x")}});
    AssetManager& manager = StartManager();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread loader(
        [&]
        {
            while (!stop.load())
            {
                const std::string text = AssetText(manager.AcquireAsset(AssetKey::Make(0, 23), true));
                if (text != "facet0" && text != "facet0x")
                    ++bad;
                manager.AcquireAsset(AssetKey::Make(1, 25), true);
            }
        });
    for (int i = 0; i < 40; ++i)
        manager.SelectFacetVariants(i % 2 == 0);
    stop = true;
    loader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_FALSE(manager.AreFacetVariantsSelected());
}

TEST_F(AssetManagerTest, LoadsAreChargedToTheCacheThroughTheThreadCounter)
{
    static thread_local uint32_t* counter = nullptr;
    SetAllocationCounterHooks({[](uint32_t* c) { counter = c; }, [] { return counter; }});
    struct Charging final : AssetFactory
    {
        std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                      const std::shared_ptr<Blob>& blob) override
        {
            if (counter != nullptr)
                *counter += 1000;
            // A nested load keeps its own measurement and leaves the outer one in place.
            if (nested)
                GetAssetManager()->AcquireAsset(AssetKey::Make(3, 25), false);
            if (counter != nullptr)
                *counter += 24;
            return std::make_shared<BinaryAsset>(blob);
        }
        uint32_t GetFormat() const override { return kFormatPacked; }
        bool nested = false;
    };
    WriteMainMisc();
    AssetManager& manager = StartManager();
    auto factory = std::make_shared<Charging>();
    factory->nested = true;
    manager.GetRegistry().Register(5, factory);
    manager.AcquireAsset(AssetKey::Make(7, 5), false);
    EXPECT_EQ(manager.GetCache().GetTotalBytes(), 1024u);
    EXPECT_EQ(counter, nullptr);
    SetAllocationCounterHooks({});
}

TEST_F(AssetManagerTest, StringDictionaryIsBoundedByTheBytesPresent)
{
    AssetManager manager;
    const auto load = [&](const Bytes& bytes)
    {
        Blob blob;
        auto* data = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
        std::memcpy(data, bytes.data(), bytes.size());
        blob.Assign(data, static_cast<uint32_t>(bytes.size()));
        manager.LoadStringDictionaryFrom(blob);
        std::vector<std::string> out;
        for (uint32_t i = 0; i < manager.GetDictionarySize(); ++i)
            out.push_back(manager.GetDictionaryString(i));
        return out;
    };
    using Strings = std::vector<std::string>;
    EXPECT_EQ(load(MakeStringDictionary({}, 0)), Strings{});
    EXPECT_EQ(load(MakeStringDictionary({"a", "bc", ""}, 2)), (Strings{"a", "bc", ""}));
    // A count larger than the strings present keeps the whole strings.
    EXPECT_EQ(load(MakeStringDictionary({"a", "bc"}, 2, 0xFFFFFFFF)), (Strings{"a", "bc"}));
    // A string longer than the header's maximum is read with its own length.
    EXPECT_EQ(load(MakeStringDictionary({"longer than four"}, 4)), Strings{"longer than four"});
    // A cut string ends the dictionary.
    Bytes cut = MakeStringDictionary({"one", "three"}, 5);
    cut.pop_back();
    EXPECT_EQ(load(cut), Strings{"one"});
    // A cut header leaves it empty.
    EXPECT_EQ(load(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 1, 0}), Strings{});
    EXPECT_EQ(manager.GetDictionaryString(5), "");
}

TEST_F(AssetManagerTest, LoaderConfigurationStopsAtTheFirstBadLoader)
{
    AssetManager manager;
    manager.SetDefaultLoaderConfig();
    for (uint32_t id = 1; id <= 27; ++id)
    {
        const bool on = id == 1 || id == 3 || id == 6 || id == 8 || id == 9 || id == 11 || id == 12 ||
                        id == 13 || id == 16 || id == 18 || (id >= 19 && id <= 23) || id == 25 || id == 26 ||
                        id == 27;
        EXPECT_EQ(manager.GetPackedPreference(id), on ? 1u : 0u) << id;
    }
    manager.LoadLoaderConfigFromText(R"(<config><client>
        <loader resourcetype="all" format="raw"/>
        <other/>
        <loader resourcetype="9x" format="packed"/>
        <loader resourcetype="11" format="packed"/>
        <loader resourcetype="28" format="packed"/>
        <loader resourcetype="3" format="packed"/>
      </client></config>)");
    EXPECT_EQ(manager.GetPackedPreference(1), 0u);  // "all" raw
    EXPECT_EQ(manager.GetPackedPreference(16), 1u); // raw keeps 16, 18 and 25
    EXPECT_EQ(manager.GetPackedPreference(9), 1u);  // "9x" reads as 9
    EXPECT_EQ(manager.GetPackedPreference(11), 1u);
    EXPECT_EQ(manager.GetPackedPreference(3), 0u); // after the bad element: never read
    // A document whose first element is not "config" changes nothing.
    manager.LoadLoaderConfigFromText(
        R"(<other><client><loader resourcetype="all" format="packed"/></client></other>)");
    EXPECT_EQ(manager.GetPackedPreference(1), 0u);
    // A loader without a format ends the reading too.
    manager.LoadLoaderConfigFromText(
        R"(<config><client><loader resourcetype="1"/><loader resourcetype="1" format="packed"/></client></config>)");
    EXPECT_EQ(manager.GetPackedPreference(1), 0u);
    // Text cut inside a character: the loaders before the cut still count.
    manager.LoadLoaderConfigFromText(
        "<config><client><loader resourcetype=\"1\" format=\"packed\"/>\xF0\x90");
    EXPECT_EQ(manager.GetPackedPreference(1), 1u);
}

TEST_F(AssetManagerTest, ApplyingTheConfigurationDropsRawHandlersOfPackedTypes)
{
    AssetManager manager;
    auto packed = std::make_shared<CountingFactory>();
    auto raw = std::make_shared<MappingHandler>();
    auto raw2 = std::make_shared<MappingHandler>();
    manager.GetRegistry().Register(3, packed);
    manager.GetRegistry().Register(3, raw);
    manager.GetRegistry().Register(2, packed);
    manager.GetRegistry().Register(2, raw2);
    manager.SetDefaultLoaderConfig();
    manager.ApplyLoaderConfig();
    EXPECT_EQ(manager.GetRegistry().Get(3), packed.get());
    EXPECT_EQ(manager.GetRegistry().Get(2), raw2.get());
}

TEST_F(AssetManagerTest, HandlerThatDoesNotReadRecordsGetsTheMappingEvenWhenEmpty)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    auto handler = std::make_shared<MappingHandler>();
    manager.GetRegistry().Register(7, handler);
    EXPECT_NE(manager.AcquireAsset(AssetKey::Make(12, 7), false), nullptr);
    EXPECT_EQ(handler->seen.fileName, "vis/12.v");
    EXPECT_EQ(handler->seen.assetId, AssetKey::Make(12, 7).GetAssetId());
    manager.GetRegistry().Register(8, handler);
    EXPECT_EQ(manager.AcquireAsset(AssetKey::Make(12, 8), false), nullptr);
    EXPECT_EQ(handler->seen.fileName, "");
    EXPECT_EQ(handler->calls, 2);
}

TEST_F(AssetManagerTest, ShutdownLeavesNothingMounted)
{
    WriteMainMisc();
    AssetManager& manager = StartManager();
    ASSERT_NE(manager.AcquireAsset(AssetKey::Make(1, 25), false), nullptr);
    manager.Shutdown();
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 0u);
    EXPECT_EQ(manager.GetDictionarySize(), 0u);
    EXPECT_EQ(manager.GetCache().GetEntryCount(), 0u);
    EXPECT_FALSE(AssetMap::Exists());
    DestroyAssetManager();
    EXPECT_FALSE(AssetManagerExists());
}

TEST_F(AssetManagerTest, MissingLoaderFilesLeaveDefaultsAndNoMappings)
{
    AssetManager& manager = StartManager();
    manager.SetDefaultLoaderConfig();
    manager.LoadLoaderConfig();
    EXPECT_EQ(manager.GetPackedPreference(1), 1u);
    EXPECT_EQ(manager.GetDictionarySize(), 0u);
    EXPECT_EQ(manager.AcquireAsset(AssetKey::Make(1, 25), false), nullptr);
    manager.PrecacheListedAssets();
    EXPECT_EQ(manager.GetCache().GetEntryCount(), 1u);
}
} // namespace
