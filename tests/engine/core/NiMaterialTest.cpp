// Materials: the registry by name, single-shader materials with a scripted shader factory, the
// shader choice of material instances, material libraries and the default working directory.
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialInstance.h"
#include "engine/core/NiMaterialLibrary.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSingleShaderMaterialLibrary.h"
#include "engine/core/NiTriShape.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestShaderFactory.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using MaterialTest = EngineTest;

class CountingShader : public NiShader
{
public:
    explicit CountingShader(const char* name, uint32_t implementation = 0, bool initializes = true)
        : m_initializes(initializes)
    {
        SetName(name);
        SetImplementation(implementation);
    }
    bool Initialize() override { return m_initializes && NiShader::Initialize(); }
    bool SetupGeometry(NiGeometry* geometry) override
    {
        m_setupFor = geometry;
        ++m_setups;
        return true;
    }

    bool m_initializes;
    NiGeometry* m_setupFor = nullptr;
    int m_setups = 0;
};

// A factory that answers one shader for every request and records what it was asked.
class ScriptedFactory : public TestShaderFactory
{
public:
    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure) override
    {
        m_requests.push_back({name != nullptr ? name : "", implementation, reportFailure});
        return m_answer;
    }
    bool IsDefaultImplementation(NiShader*) override { return m_active; }

    struct Request
    {
        std::string name;
        uint32_t implementation;
        bool report;
    };
    std::vector<Request> m_requests;
    NiShaderPtr m_answer;
    bool m_active = false;
};

// A material whose answers the test sets.
class ScriptedMaterial : public NiMaterial
{
public:
    explicit ScriptedMaterial(const char* name) : NiMaterial(NiFixedString(name)) {}
    bool IsShaderCurrent(NiShader*, NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                         uint32_t) override
    {
        ++m_currentChecks;
        return m_current;
    }
    NiShader* GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                               uint32_t extraData) override
    {
        m_lastExtraData = extraData;
        ++m_shaderRequests;
        return m_answer;
    }
    void UnloadShaders() override { ++m_unloads; }
    void SetWorkingDirectory(const char* path) override { m_directory = path; }

    bool m_current = true;
    NiShaderPtr m_answer;
    int m_currentChecks = 0;
    int m_shaderRequests = 0;
    int m_unloads = 0;
    uint32_t m_lastExtraData = 0;
    std::string m_directory;
};

struct FactoryScope
{
    ScriptedFactory factory;
    FactoryScope() { NiShaderFactory::SetInstance(&factory); }
    ~FactoryScope() { NiShaderFactory::SetInstance(nullptr); }
};

TEST_F(MaterialTest, SecondMaterialOfANameWinsAndDestroyingTheFirstUnregistersIt)
{
    NiMaterialPtr first = new ScriptedMaterial("Rock");
    NiMaterialPtr second = new ScriptedMaterial("Rock");
    EXPECT_EQ(NiMaterial::GetMaterial("Rock"), second);
    first = nullptr;
    EXPECT_EQ(NiMaterial::GetMaterial("Rock"), nullptr);
    EXPECT_EQ(NiMaterial::GetMaterial(NiFixedString()), nullptr);
}

TEST_F(MaterialTest, WalkReachesEveryMaterialAndBroadcastsReachThem)
{
    std::vector<NiPointer<ScriptedMaterial>> materials;
    for (int i = 0; i < 50; ++i)
    {
        materials.push_back(new ScriptedMaterial(("M" + std::to_string(i)).c_str()));
    }
    size_t seen = 0;
    void* position = NiMaterial::GetFirstMaterial();
    while (position != nullptr)
    {
        NiMaterial::GetNextMaterial(position);
        ++seen;
    }
    EXPECT_EQ(seen, materials.size());
    NiMaterial::UnloadShadersForAllMaterials();
    NiMaterial::SetWorkingDirectoryForAllMaterials("cache");
    for (const auto& material : materials)
    {
        EXPECT_EQ(material->m_unloads, 1);
        EXPECT_EQ(material->m_directory, "cache");
    }
}

TEST_F(MaterialTest, SingleShaderCreateSharesMaterialsByName)
{
    NiMaterialPtr other = new ScriptedMaterial("Water");
    NiShaderPtr shader = new CountingShader("Water");
    EXPECT_EQ(NiSingleShaderMaterial::Create(shader, false), other);
    EXPECT_EQ(NiSingleShaderMaterial::Create(static_cast<NiShader*>(nullptr), false), nullptr);

    NiShaderPtr fresh = new CountingShader("Lava");
    NiMaterialPtr lava = NiSingleShaderMaterial::Create(fresh, true);
    ASSERT_NE(lava, nullptr);
    EXPECT_EQ(lava->GetRTTI(), &NiSingleShaderMaterial::ms_RTTI);
    EXPECT_TRUE(fresh->IsInitialized());
    EXPECT_EQ(NiSingleShaderMaterial::Create("Lava"), lava);
}

TEST_F(MaterialTest, SingleShaderByNameProbesTheFactoryOnce)
{
    FactoryScope scope;
    NiMaterialPtr material = NiSingleShaderMaterial::Create("Glass");
    ASSERT_EQ(scope.factory.m_requests.size(), 1u);
    EXPECT_EQ(scope.factory.m_requests[0].name, "Glass");
    EXPECT_EQ(scope.factory.m_requests[0].implementation, 0xFFFFFFFFu);
    EXPECT_FALSE(scope.factory.m_requests[0].report);
    EXPECT_EQ(static_cast<NiSingleShaderMaterial*>(static_cast<NiMaterial*>(material))->GetShader(), nullptr);
}

TEST_F(MaterialTest, HeldShaderAnswersByImplementationOrTheFactorysQuery)
{
    FactoryScope scope;
    NiPointer<CountingShader> held = new CountingShader("Skin", 3);
    NiMaterialPtr material = NiSingleShaderMaterial::Create(held, false);
    EXPECT_EQ(material->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 3), held);
    EXPECT_TRUE(scope.factory.m_requests.empty());

    // Any implementation: the held shader only while the factory calls it active.
    NiShaderPtr replacement = new CountingShader("Skin", 0, true);
    scope.factory.m_answer = replacement;
    EXPECT_EQ(material->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), replacement);
    ASSERT_EQ(scope.factory.m_requests.size(), 1u);
    EXPECT_TRUE(scope.factory.m_requests[0].report);
    scope.factory.m_active = true;
    EXPECT_EQ(material->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), held);

    // A shader that fails to initialize is not returned; unloading drops the held shader.
    scope.factory.m_answer = new CountingShader("Skin", 5, false);
    EXPECT_EQ(material->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 5), nullptr);
    material->UnloadShaders();
    EXPECT_EQ(static_cast<NiSingleShaderMaterial*>(static_cast<NiMaterial*>(material))->GetShader(), nullptr);
    EXPECT_TRUE(material->IsShaderCurrent(held, nullptr, nullptr, nullptr, nullptr, 0));
    NiShaderPtr stranger = new CountingShader("Other");
    EXPECT_FALSE(material->IsShaderCurrent(stranger, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(MaterialTest, ComputeShaderCachesConfirmsAndRevalidates)
{
    NiTriShapePtr shape = new NiTriShape;
    shape->SetDefaultMaterialNeedsUpdateFlag(false);
    NiPointer<ScriptedMaterial> material = new ScriptedMaterial("Scripted");
    NiMaterialInstance instance(material, 7);

    // A null answer leaves the instance unchanged.
    EXPECT_EQ(instance.ComputeShader(shape, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(instance.GetMaterialNeedsUpdate(), NiMaterialInstance::NEEDS_UPDATE);
    EXPECT_TRUE(instance.IsShaderCacheEmpty());

    NiPointer<CountingShader> shader = new CountingShader("S");
    material->m_answer = shader;
    EXPECT_EQ(instance.ComputeShader(shape, nullptr, nullptr, nullptr), shader);
    EXPECT_EQ(material->m_lastExtraData, 7u);
    EXPECT_EQ(shader->m_setups, 1);
    EXPECT_EQ(shader->m_setupFor, shape);
    EXPECT_EQ(instance.GetMaterialNeedsUpdate(), NiMaterialInstance::UPDATED);
    EXPECT_EQ(instance.GetCurrentShader(shape, nullptr, nullptr, nullptr), shader);

    // Confirmed: no new request.
    const int requests = material->m_shaderRequests;
    EXPECT_EQ(instance.ComputeShader(shape, nullptr, nullptr, nullptr), shader);
    EXPECT_EQ(material->m_shaderRequests, requests);

    // The geometry waiting for its default material makes state 2 count as unconfirmed.
    shape->SetDefaultMaterialNeedsUpdateFlag(true);
    EXPECT_EQ(instance.GetCurrentShader(shape, nullptr, nullptr, nullptr), nullptr);
    material->m_current = false;
    NiPointer<CountingShader> next = new CountingShader("T");
    material->m_answer = next;
    EXPECT_EQ(instance.ComputeShader(shape, nullptr, nullptr, nullptr), next);
    EXPECT_EQ(next->m_setups, 1);

    // State 0 counts as confirmed even while the geometry waits.
    instance.SetMaterialNeedsUpdate(false);
    EXPECT_EQ(instance.ComputeShader(shape, nullptr, nullptr, nullptr), next);
    EXPECT_EQ(instance.GetMaterialNeedsUpdate(), NiMaterialInstance::UPDATED);

    NiMaterialInstance empty;
    EXPECT_EQ(empty.ComputeShader(shape, nullptr, nullptr, nullptr), nullptr);
}

class ListingLibrary : public NiMaterialLibrary
{
public:
    ListingLibrary() : NiMaterialLibrary(NiFixedString("Listing")) {}
    NiMaterial* CreateMaterial(const NiFixedString& name) override
    {
        ++m_creates;
        return new ScriptedMaterial(name);
    }
    const char* GetMaterialName(uint32_t index) override { return index == 0 ? "Marble" : nullptr; }
    uint32_t GetMaterialCount() const override { return 1; }
    int m_creates = 0;
};

TEST_F(MaterialTest, LibrariesCreateTheMaterialsTheyList)
{
    ASSERT_NE(NiSingleShaderMaterialLibrary::GetInstance(), nullptr);
    EXPECT_EQ(NiMaterialLibrary::GetMaterialLibrary(NiFixedString("NiSingleShaderMaterialLibrary")),
              NiSingleShaderMaterialLibrary::GetInstance());
    NiPointer<ListingLibrary> library = new ListingLibrary;
    EXPECT_EQ(NiMaterialLibrary::GetMaterialLibraryCount(), 2u);
    EXPECT_EQ(NiMaterialLibrary::GetMaterialLibrary(1u), library);
    NiMaterialPtr marble = NiMaterialLibrary::CreateMaterialByName("Marble");
    ASSERT_NE(marble, nullptr);
    EXPECT_EQ(library->m_creates, 1);
    EXPECT_EQ(NiMaterialLibrary::CreateMaterialByName("Marble"), marble); // now registered
    EXPECT_EQ(library->m_creates, 1);
    EXPECT_EQ(NiMaterialLibrary::CreateMaterialByName("Granite"), nullptr);
    EXPECT_EQ(NiMaterialLibrary::CreateMaterialByName(""), nullptr);
    library = nullptr;
    EXPECT_EQ(NiMaterialLibrary::GetMaterialLibraryCount(), 1u);
}

TEST_F(MaterialTest, DefaultWorkingDirectory)
{
    NiMaterial::SetDefaultWorkingDirectory("C:/Shaders/cache");
    EXPECT_STREQ(NiMaterial::GetDefaultWorkingDirectory(), "C:\\Shaders\\cache");
    NiMaterial::SetDefaultWorkingDirectory("/opt/cache");
    EXPECT_STREQ(NiMaterial::GetDefaultWorkingDirectory(), "\\opt\\cache");
    char expected[260];
    ASSERT_TRUE(NiPath::GetCurrentWorkingDirectory(expected, sizeof(expected)));
    NiMaterial::SetDefaultWorkingDirectory("cache");
    ASSERT_NE(NiMaterial::GetDefaultWorkingDirectory(), nullptr);
    const std::string stored = NiMaterial::GetDefaultWorkingDirectory();
    EXPECT_EQ(stored.rfind(expected, 0), 0u);
    EXPECT_EQ(stored.substr(stored.size() - 6), "\\cache");
    NiMaterial::SetDefaultWorkingDirectory(std::string(300, 'a').c_str());
    EXPECT_EQ(NiMaterial::GetDefaultWorkingDirectory(), nullptr);
}

} // namespace
