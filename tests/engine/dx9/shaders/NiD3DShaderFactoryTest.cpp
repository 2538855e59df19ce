// The renderer's shader factory: retrieval through the cache and the libraries, releases, library
// registration and order, versions, and retrieval racing library changes.
#include "engine/dx9/shaders/NiD3DShaderFactory.h"
#include "engine/dx9/shaders/NiD3DShader.h"
#include "engine/dx9/shaders/NiD3DShaderLibrary.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace dx9test
{
namespace
{
class NamedShader : public NiD3DShader
{
public:
    explicit NamedShader(const char* name) { SetName(NiFixedString(name)); }
};

// Makes one shader per asked name (or always the shader named `m_kAnswerName` when set) and
// keeps what it made.
class CountingLibrary : public NiD3DShaderLibrary
{
public:
    explicit CountingLibrary(const char* name) : NiD3DShaderLibrary(name) {}
    NiShader* GetShader(NiRenderer*, const char* name, uint32_t implementation) override
    {
        ++m_iAsked;
        if (!m_bAnswers)
        {
            return nullptr;
        }
        const std::string made = m_kAnswerName.empty() ? std::string(name) : m_kAnswerName;
        NiPointer<NamedShader>& shader = m_kMade[made];
        if (shader == nullptr)
        {
            shader = new NamedShader(made.c_str());
            shader->SetImplementation(implementation);
        }
        return shader;
    }
    bool ReleaseShader(NiShader* shader) override
    {
        ++m_iReleased;
        return shader != nullptr;
    }
    bool ReleaseShader(const char*, uint32_t) override
    {
        ++m_iReleased;
        return true;
    }

    std::atomic<int> m_iAsked{0};
    std::atomic<int> m_iReleased{0};
    bool m_bAnswers = true;
    std::string m_kAnswerName;
    std::map<std::string, NiPointer<NamedShader>> m_kMade;
};

std::vector<std::string>& FactoryReports()
{
    static std::vector<std::string> reports;
    return reports;
}
uint32_t CollectFactoryReport(const char* text, uint32_t, bool)
{
    FactoryReports().emplace_back(text);
    return 0;
}
std::vector<std::string>& FactoryDebugTexts()
{
    static std::vector<std::string> texts;
    return texts;
}
void CollectFactoryDebug(const char* text)
{
    FactoryDebugTexts().emplace_back(text);
}

class ShaderFactoryTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        FactoryReports().clear();
        FactoryDebugTexts().clear();
        m_pkFactory = NiD3DShaderFactory::GetD3DShaderFactory();
        ASSERT_NE(m_pkFactory, nullptr);
        NiShaderFactory::SetErrorCallback(&CollectFactoryReport);
        NiD3DShaderFactory::SetDebugOutput(&CollectFactoryDebug);
    }
    void TearDown() override
    {
        NiD3DShaderFactory::SetDebugOutput(nullptr);
        if (m_pkFactory != nullptr)
        {
            m_pkFactory->RemoveAllShaders();
            m_pkFactory->RemoveAllLibraries();
        }
        DX9RendererTest::TearDown();
    }

    NiD3DShaderFactory* m_pkFactory = nullptr;
};

TEST_F(ShaderFactoryTest, TheFactoryIsCurrentFromTheStartAndKnowsTheRendererAfterCreation)
{
    EXPECT_EQ(NiShaderFactory::GetInstance(), m_pkFactory);
    EXPECT_EQ(m_pkFactory->GetRenderer(), nullptr);
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_EQ(m_pkFactory->GetRenderer(), m_spRenderer);
    EXPECT_STREQ(m_pkFactory->GetRendererString(), "DX9");
}

TEST_F(ShaderFactoryTest, RetrievalBeforeARendererOnlyTellsTheDebugger)
{
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(library);
    EXPECT_EQ(m_pkFactory->RetrieveShader("Sprite", 0, true), nullptr);
    ASSERT_EQ(FactoryDebugTexts().size(), 1u);
    EXPECT_EQ(FactoryDebugTexts()[0], "Attempting to RetrieveShader w/out a valid renderer!\n");
    EXPECT_TRUE(FactoryReports().empty());
    EXPECT_EQ(library->m_iAsked, 0);
}

TEST_F(ShaderFactoryTest, ASecondRetrievalIsACacheHit)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(library);
    NiShader* first = m_pkFactory->RetrieveShader("Sprite", 0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_pkFactory->RetrieveShader("Sprite", 0, true), first);
    EXPECT_EQ(library->m_iAsked, 1);
    EXPECT_EQ(m_pkFactory->FindShader("Sprite", 0), first);
    // Bound to the renderer and registered for device resets.
    auto* d3dShader = dynamic_cast<NiD3DShaderInterface*>(first);
    ASSERT_NE(d3dShader, nullptr);
    EXPECT_EQ(d3dShader->GetD3DRenderer(), m_spRenderer);
    const auto& registered = m_spRenderer->GetD3DShaders();
    EXPECT_NE(std::find(registered.begin(), registered.end(), d3dShader), registered.end());
    // Another implementation is another key.
    EXPECT_NE(m_pkFactory->RetrieveShader("Sprite", static_cast<uint32_t>(-1), false), nullptr);
    EXPECT_EQ(library->m_iAsked, 2);
    EXPECT_EQ(m_pkFactory->GetShaderCount(), 2u);
}

TEST_F(ShaderFactoryTest, AShaderNamedOtherwiseIsCachedUnderItsOwnName)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    library->m_kAnswerName = "Fallback";
    m_pkFactory->InsertLibrary(library);
    NiShader* shader = m_pkFactory->RetrieveShader("Wanted", 0, true);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(m_pkFactory->FindShader("Fallback", 0), shader);
    EXPECT_EQ(m_pkFactory->FindShader("Wanted", 0), nullptr);
    EXPECT_EQ(m_pkFactory->RetrieveShader("Wanted", 0, true), shader);
    EXPECT_EQ(library->m_iAsked, 2);
}

TEST_F(ShaderFactoryTest, AShaderThatGoesLeavesTheCacheSoTheNextRetrievalMakesANewOne)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(library);
    NiShader* shader = m_pkFactory->RetrieveShader("Sprite", 0, true);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(m_pkFactory->FindShader("Sprite", 0), shader);
    // The library drops the last reference: the factory must not hand the freed shader out.
    library->m_kMade.clear();
    EXPECT_EQ(m_pkFactory->FindShader("Sprite", 0), nullptr);
    NiShader* again = m_pkFactory->RetrieveShader("Sprite", 0, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(library->m_iAsked, 2);
    EXPECT_EQ(m_pkFactory->FindShader("Sprite", 0), again);
}

TEST_F(ShaderFactoryTest, FailuresAreReportedWithTheirTexts)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    library->m_bAnswers = false;
    m_pkFactory->InsertLibrary(library);
    EXPECT_EQ(m_pkFactory->RetrieveShader("Missing", 3, false), nullptr);
    EXPECT_TRUE(FactoryReports().empty());
    EXPECT_EQ(m_pkFactory->RetrieveShader("Missing", 3, true), nullptr);
    EXPECT_EQ(m_pkFactory->RetrieveShader("", 0, true), nullptr);
    EXPECT_EQ(m_pkFactory->RetrieveShader(nullptr, 0, true), nullptr);
    ASSERT_EQ(FactoryReports().size(), 3u);
    EXPECT_EQ(FactoryReports()[0], "Failed to find shader Missing, Implementation 3\n");
    EXPECT_EQ(FactoryReports()[1], "Attempting to RetrieveShader w/out a valid name!\n");
}

TEST_F(ShaderFactoryTest, ReleasesGoToTheLibrariesOnlyForCachedShaders)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(library);
    EXPECT_FALSE(m_pkFactory->ReleaseShader("Sprite", 0));
    NiShader* shader = m_pkFactory->RetrieveShader("Sprite", 7, false);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(m_pkFactory->ReleaseShader("Sprite", 7));
    EXPECT_TRUE(m_pkFactory->ReleaseShader(shader));
    EXPECT_EQ(library->m_iReleased, 2);
    // The default implementation stands in only when it is that implementation.
    NiShader* anyImplementation = m_pkFactory->RetrieveShader("Water", static_cast<uint32_t>(-1), false);
    ASSERT_NE(anyImplementation, nullptr);
    anyImplementation->SetImplementation(2);
    EXPECT_TRUE(m_pkFactory->ReleaseShader("Water", 2));
    EXPECT_FALSE(m_pkFactory->ReleaseShader("Water", 5));
    NamedShader stranger("Sprite");
    EXPECT_FALSE(m_pkFactory->ReleaseShader(&stranger));
    EXPECT_NE(m_pkFactory->FindShader("Sprite", 7), nullptr);
}

TEST_F(ShaderFactoryTest, LibrariesAreSearchedInBucketOrderAndAHeldLibraryStays)
{
    NiPointer<CountingLibrary> studio = new CountingLibrary("CorvelShaders");
    NiPointer<CountingLibrary> game = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(studio);
    m_pkFactory->InsertLibrary(game);
    EXPECT_EQ(m_pkFactory->GetFirstLibrary(), game);
    EXPECT_EQ(m_pkFactory->GetNextLibrary(), studio);
    EXPECT_EQ(m_pkFactory->GetNextLibrary(), nullptr);
    EXPECT_EQ(m_pkFactory->FindLibrary("QMShaders"), game);

    m_pkFactory->RemoveLibrary("QMShaders");
    EXPECT_EQ(m_pkFactory->FindLibrary("QMShaders"), game);
    NiShaderLibrary* raw = game;
    game = nullptr;
    m_pkFactory->RemoveLibrary("QMShaders");
    EXPECT_EQ(m_pkFactory->FindLibrary("QMShaders"), nullptr);
    EXPECT_NE(raw, nullptr);
    EXPECT_EQ(m_pkFactory->GetLibraryCount(), 1u);

    // A library of the same name replaces the registered one.
    NiPointer<CountingLibrary> replacement = new CountingLibrary("CorvelShaders");
    m_pkFactory->InsertLibrary(replacement);
    EXPECT_EQ(m_pkFactory->FindLibrary("CorvelShaders"), replacement);
    EXPECT_EQ(m_pkFactory->GetLibraryCount(), 1u);
}

TEST_F(ShaderFactoryTest, ANewRendererReachesEveryLibrary)
{
    NiPointer<CountingLibrary> library = new CountingLibrary("QMShaders");
    m_pkFactory->InsertLibrary(library);
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_EQ(library->GetRenderer(), m_spRenderer);
}

TEST_F(ShaderFactoryTest, VersionsAndNames)
{
    EXPECT_EQ(m_pkFactory->CreateUserVersion(2, 0), 0xFFFD0200u);
    EXPECT_EQ(m_pkFactory->CreateVertexShaderVersion(1, 1), 0xFFFE0101u);
    EXPECT_EQ(m_pkFactory->CreatePixelShaderVersion(3, 0), 0xFFFF0300u);
    EXPECT_EQ(m_pkFactory->GetMajorPixelShaderVersion(0xFFFF0300u), 3u);
    EXPECT_EQ(m_pkFactory->GetMinorVertexShaderVersion(0xFFFE0104u), 4u);
    EXPECT_STREQ(NiD3DShaderFactory::GetShaderCompilerVersionName(1310), "VS 7.1");
    EXPECT_STREQ(NiD3DShaderFactory::GetShaderCompilerVersionName(1400), "VS 8.0");
    EXPECT_STREQ(NiD3DShaderFactory::GetShaderCompilerVersionName(1500), "Unknown version");

    NiD3DShaderLibraryVersion::SetVersion("psversion", 0xFFFF0200u);
    NiD3DShaderLibraryVersion::SetVersion("Other", 5);
    EXPECT_EQ(NiD3DShaderLibraryVersion::GetVersion("PSVERSION"), 0xFFFF0200u);
    EXPECT_EQ(NiD3DShaderLibraryVersion::GetVersion("Other"), 0x7FFFFFFFu);
}

TEST_F(ShaderFactoryTest, TheShaderCacheKeyIsNameAndImplementation)
{
    NamedShader shader("Terrain");
    m_pkFactory->InsertShader(&shader, static_cast<uint32_t>(-1));
    EXPECT_EQ(m_pkFactory->FindShader("Terrain", static_cast<uint32_t>(-1)), &shader);
    EXPECT_EQ(m_pkFactory->FindShader("Terrain", 1), nullptr);
    m_pkFactory->RemoveShader("Terrain", static_cast<uint32_t>(-1));
    EXPECT_EQ(m_pkFactory->FindShader("Terrain", static_cast<uint32_t>(-1)), nullptr);
}

// One thread retrieves and releases while another takes the library out and puts it back.
TEST_F(ShaderFactoryTest, RetrievalRacingLibraryChangesThreadStress)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<CountingLibrary> game = new CountingLibrary("QMShaders");
    NiPointer<CountingLibrary> studio = new CountingLibrary("CorvelShaders");
    m_pkFactory->InsertLibrary(game);
    m_pkFactory->InsertLibrary(studio);
    std::atomic<bool> done{false};
    std::thread changer(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                m_pkFactory->RemoveLibrary("CorvelShaders");
                m_pkFactory->InsertLibrary(studio);
            }
            done = true;
        });
    uint32_t found = 0;
    int round = 0;
    while (!done || round < 100)
    {
        const std::string name = "Shader" + std::to_string(round % 50);
        if (m_pkFactory->RetrieveShader(name.c_str(), 0, false) != nullptr)
        {
            ++found;
        }
        m_pkFactory->ReleaseShader(name.c_str(), 0);
        ++round;
    }
    changer.join();
    EXPECT_EQ(found, static_cast<uint32_t>(round));
    EXPECT_EQ(m_pkFactory->GetLibraryCount(), 2u);
    EXPECT_EQ(m_pkFactory->FindLibrary("CorvelShaders"), studio);
    EXPECT_EQ(m_pkFactory->FindLibrary("QMShaders"), game);
}
} // namespace
} // namespace dx9test
