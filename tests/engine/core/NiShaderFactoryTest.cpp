// The shader factory base: global shader constants (registrations, types, growth, the walk, a
// held entry outliving its release), the library callbacks and their order, error reports,
// library registration, the version codes and the factory's lifetime.
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderLibrary.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/TestShaderFactory.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>* s_factoryEvents = nullptr;

struct ErrorRecord
{
    std::string text;
    uint32_t code;
    bool recoverable;
};
std::vector<ErrorRecord> s_errors;

uint32_t RecordError(const char* text, uint32_t code, bool recoverable)
{
    s_errors.push_back({text, code, recoverable});
    return 0;
}

class NamedLibrary : public NiShaderLibrary
{
public:
    NamedLibrary(const char* name, bool* destroyed = nullptr) : NiShaderLibrary(name), m_destroyed(destroyed)
    {
    }
    ~NamedLibrary() override
    {
        if (m_destroyed != nullptr)
        {
            *m_destroyed = true;
        }
    }
    NiShaderLibraryInfo* GetShaderLibraryDesc() override { return nullptr; }
    void SetShaderLibraryDesc(NiShaderLibraryInfo*) override {}

    bool* m_destroyed;
};

// A factory that keeps its libraries by name (replacing one of the same name, as the renderer's
// factory does) and logs what it is asked.
class LibraryFactory : public TestShaderFactory
{
public:
    void InsertLibrary(NiShaderLibrary* library) override
    {
        if (s_factoryEvents != nullptr)
        {
            s_factoryEvents->push_back(std::string("insert ") + library->GetName());
        }
        m_libraries[library->GetName()] = library;
        if (m_onInsert)
        {
            m_onInsert();
        }
    }
    NiShaderLibrary* FindLibrary(const char* name) override
    {
        auto it = m_libraries.find(name != nullptr ? name : "");
        return it != m_libraries.end() ? static_cast<NiShaderLibrary*>(it->second) : nullptr;
    }
    void RemoveLibrary(const char* name) override
    {
        m_removed.push_back(name);
        m_libraries.erase(name);
    }
    void RemoveAllLibraries() override { m_libraries.clear(); }

    std::map<std::string, NiShaderLibraryPtr> m_libraries;
    std::vector<std::string> m_removed;
    void (*m_onInsert)() = nullptr;
};

class FactoryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_errors.clear();
        m_factory = new LibraryFactory;
        NiShaderFactory::SetInstance(m_factory);
        NiShaderFactory::SetErrorCallback(RecordError);
    }
    void TearDown() override
    {
        NiShaderFactory::Shutdown();
        m_factory = nullptr;
        s_factoryEvents = nullptr;
        EngineTest::TearDown();
    }

    LibraryFactory* m_factory = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Global shader constants

std::vector<float> Data(const char* name, uint32_t floats)
{
    uint32_t size = 0;
    const void* data = nullptr;
    EXPECT_TRUE(NiShaderFactory::RetrieveGlobalShaderConstant(name, size, data));
    EXPECT_EQ(size, floats * sizeof(float));
    const float* values = static_cast<const float*>(data);
    return std::vector<float>(values, values + floats);
}

TEST_F(FactoryTest, AConstantRegisteredTwiceNeedsTwoReleases)
{
    const float fog[2] = {1.5f, 2.5f};
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("FogRange", 3, sizeof(fog), fog));
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("FogRange", 3, sizeof(fog), nullptr));
    EXPECT_EQ(Data("FogRange", 2), (std::vector<float>{1.5f, 2.5f}));

    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant("FogRange"));
    EXPECT_EQ(Data("FogRange", 2), (std::vector<float>{1.5f, 2.5f})) << "one registration is left";
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant("FogRange"));

    uint32_t size = 7;
    const void* data = nullptr;
    EXPECT_FALSE(NiShaderFactory::RetrieveGlobalShaderConstant("FogRange", size, data));
    EXPECT_FALSE(NiShaderFactory::ReleaseGlobalShaderConstant("FogRange"));
    EXPECT_FALSE(NiShaderFactory::UpdateGlobalShaderConstant("FogRange", sizeof(fog), fog));
}

TEST_F(FactoryTest, AnotherTypeUnderTheSameNameIsRefusedAndTheFirstStays)
{
    const float one = 1.0f;
    const float two[4] = {2, 2, 2, 2};
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Tint", 1, sizeof(one), &one));
    EXPECT_FALSE(NiShaderFactory::RegisterGlobalShaderConstant("Tint", 4, sizeof(two), two));
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry("Tint")->GetType(), 1u);
    EXPECT_EQ(Data("Tint", 1), (std::vector<float>{1.0f}));
    // The refused call added no registration: one release removes the constant.
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant("Tint"));
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry("Tint"), nullptr);
}

TEST_F(FactoryTest, UpdatingGrowsTheBlockButNeverShrinksIt)
{
    const float small[2] = {1, 2};
    const float large[4] = {5, 6, 7, 8};
    const float tiny[1] = {9};
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Wind", 4, sizeof(small), small));
    ASSERT_TRUE(NiShaderFactory::UpdateGlobalShaderConstant("Wind", sizeof(large), large));
    EXPECT_EQ(Data("Wind", 4), (std::vector<float>{5, 6, 7, 8}));
    ASSERT_TRUE(NiShaderFactory::UpdateGlobalShaderConstant("Wind", sizeof(tiny), tiny));
    EXPECT_EQ(Data("Wind", 4), (std::vector<float>{9, 6, 7, 8})) << "the front is written, the size stays";
    ASSERT_TRUE(NiShaderFactory::UpdateGlobalShaderConstant("Wind", sizeof(large), nullptr));
    EXPECT_EQ(Data("Wind", 4), (std::vector<float>{9, 6, 7, 8})) << "no data changes nothing";
}

TEST_F(FactoryTest, AConstantRegisteredWithoutDataReadsAsZeros)
{
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Empty", 2, 3 * sizeof(float), nullptr));
    EXPECT_EQ(Data("Empty", 3), (std::vector<float>{0, 0, 0}));
}

TEST_F(FactoryTest, AHeldEntryOutlivesItsReleaseAndLeavesTheMap)
{
    const float value = 4.0f;
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Held", 1, sizeof(value), &value));
    NiGlobalConstantEntryPtr held = NiShaderFactory::GetGlobalShaderConstantEntry("Held");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant("Held"));
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry("Held"), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1u);
    EXPECT_EQ(*static_cast<const float*>(held->GetDataSource()), 4.0f);

    // Registering the name again makes a new entry; the held one is not revived.
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Held", 1, sizeof(value), nullptr));
    EXPECT_NE(NiShaderFactory::GetGlobalShaderConstantEntry("Held"), held);
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant("Held"));
}

TEST_F(FactoryTest, TheWalkNamesEveryConstantOnceAndEndsWithTheEmptyName)
{
    std::set<std::string> registered;
    for (int i = 0; i < 60; ++i)
    {
        const std::string name = "Constant" + std::to_string(i);
        ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant(name.c_str(), 0, 4, nullptr));
        registered.insert(name);
    }
    std::multiset<std::string> seen;
    NiTMapIterator position = NiShaderFactory::GetFirstGlobalShaderConstant();
    NiFixedString name;
    while (position != nullptr)
    {
        NiShaderFactory::GetNextGlobalShaderConstant(position, name);
        seen.insert(std::string(name));
    }
    EXPECT_EQ(seen, std::multiset<std::string>(registered.begin(), registered.end()));
    NiShaderFactory::GetNextGlobalShaderConstant(position, name);
    ASSERT_TRUE(name.Exists());
    EXPECT_EQ(name.GetLength(), 0u);
}

TEST_F(FactoryTest, DestroyingTheFactoryReleasesItsConstants)
{
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Twice", 1, 4, nullptr));
    ASSERT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant("Twice", 1, 4, nullptr));
    NiGlobalConstantEntryPtr held = NiShaderFactory::GetGlobalShaderConstantEntry("Twice");
    EXPECT_EQ(held->GetRefCount(), 2u);
    NiShaderFactory::Shutdown();
    EXPECT_EQ(NiShaderFactory::GetInstance(), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1u) << "the factory dropped its reference";
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry("Twice"), nullptr);
}

TEST_F(FactoryTest, EverythingFailsQuietlyWithoutAFactory)
{
    NiShaderFactory::Shutdown();
    const float value = 1.0f;
    uint32_t size = 0;
    const void* data = nullptr;
    EXPECT_FALSE(NiShaderFactory::RegisterGlobalShaderConstant("Any", 1, sizeof(value), &value));
    EXPECT_FALSE(NiShaderFactory::RetrieveGlobalShaderConstant("Any", size, data));
    EXPECT_FALSE(NiShaderFactory::ReleaseGlobalShaderConstant("Any"));
    EXPECT_EQ(NiShaderFactory::GetFirstGlobalShaderConstant(), nullptr);
    EXPECT_FALSE(NiShaderFactory::SetErrorCallback(RecordError));
    EXPECT_FALSE(NiShaderFactory::SetClassCreationCallback(nullptr));
    EXPECT_FALSE(NiShaderFactory::SetRunParserCallback(nullptr));
    EXPECT_EQ(NiShaderFactory::GetErrorCallback(), nullptr);
    const char* directories[2] = {"a", "b"};
    EXPECT_FALSE(NiShaderFactory::LoadAndRegisterShaderLibrary("QMShaderLibrary", directories));
    EXPECT_EQ(NiShaderFactory::RunParser("Shaders"), 0u);
    NiShaderFactory::ReportError(1, true, "nobody listens");
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(NiShader::CreatePixelShaderVersion(2, 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Callbacks and libraries

struct ClassCreateCall
{
    std::string file;
    NiRenderer* renderer;
    int directoryCount;
    std::vector<std::string> directories;
    bool recurse;
};
std::vector<ClassCreateCall> s_classCreateCalls;
bool s_classCreateResult = true;
bool s_classCreateMakesLibrary = true;
bool s_createdLibraryDestroyed = false;

bool RecordingClassCreate(const char* file, NiRenderer* renderer, int count, const char* const* directories,
                          bool recurse, NiShaderLibrary*& library)
{
    s_classCreateCalls.push_back({file, renderer, count, {directories[0], directories[1]}, recurse});
    if (s_factoryEvents != nullptr)
    {
        s_factoryEvents->push_back(std::string("create ") + file);
    }
    library = s_classCreateMakesLibrary ? new NamedLibrary("made", &s_createdLibraryDestroyed) : nullptr;
    return s_classCreateResult;
}

TEST_F(FactoryTest, LoadingALibraryWithoutTheCallbackIsReported)
{
    const char* directories[2] = {"Data\\Shaders", "Data\\Shaders\\Generated"};
    EXPECT_FALSE(NiShaderFactory::LoadAndRegisterShaderLibrary("QMShaderLibrary", directories));
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].text, "LoadAndRegisterShaderLibrary: No valid ClassCreate call\n");
    EXPECT_EQ(s_errors[0].code, 1u);

    EXPECT_EQ(NiShaderFactory::RunParser("Data\\Shaders"), 0u);
    ASSERT_EQ(s_errors.size(), 2u);
    EXPECT_EQ(s_errors[1].text, "LoadAndRegisterShaderLibrary: No valid RunParser call\n");
    EXPECT_EQ(s_errors[1].code, 1u);
}

TEST_F(FactoryTest, TheCreatedLibraryIsInsertedAfterTheCallbackReturns)
{
    TestRenderer renderer;
    std::vector<std::string> events;
    s_factoryEvents = &events;
    s_classCreateCalls.clear();
    ASSERT_TRUE(NiShaderFactory::SetClassCreationCallback(RecordingClassCreate));
    EXPECT_EQ(NiShaderFactory::GetClassCreationCallback(), &RecordingClassCreate);

    struct Case
    {
        bool result;
        bool makesLibrary;
        bool inserted;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.result << c.makesLibrary);
        events.clear();
        m_factory->m_libraries.clear();
        s_classCreateResult = c.result;
        s_classCreateMakesLibrary = c.makesLibrary;
        s_createdLibraryDestroyed = false;
        const char* directories[2] = {"Data\\Shaders", "Data\\Shaders\\Generated"};
        EXPECT_EQ(NiShaderFactory::LoadAndRegisterShaderLibrary("QMShaderLibrary", directories), c.result);
        std::vector<std::string> expected = {"create QMShaderLibrary"};
        if (c.inserted)
        {
            expected.push_back("insert made");
        }
        EXPECT_EQ(events, expected);
        EXPECT_EQ(m_factory->m_libraries.count("made"), c.inserted ? 1u : 0u);
        // A library the factory did not take is not leaked.
        EXPECT_EQ(s_createdLibraryDestroyed, c.makesLibrary && !c.inserted);
    }
    ASSERT_EQ(s_classCreateCalls.size(), 3u);
    const ClassCreateCall& call = s_classCreateCalls[0];
    EXPECT_EQ(call.file, "QMShaderLibrary");
    EXPECT_EQ(call.renderer, &renderer);
    EXPECT_EQ(call.directoryCount, 2);
    EXPECT_EQ(call.directories, (std::vector<std::string>{"Data\\Shaders", "Data\\Shaders\\Generated"}));
    EXPECT_TRUE(call.recurse);
    m_factory->m_libraries.clear();
    s_classCreateResult = true;
    s_classCreateMakesLibrary = true;
}

struct ParserCall
{
    std::string directory;
    NiRenderer* renderer;
    std::string target;
    bool recurse;
};
std::vector<ParserCall> s_parserCalls;

uint32_t RecordingParser(const char* directory, NiRenderer* renderer, const char* target, bool recurse)
{
    s_parserCalls.push_back({directory, renderer, target, recurse});
    return 7;
}

TEST_F(FactoryTest, TheParserRunsIntoTheShaderFolder)
{
    s_parserCalls.clear();
    ASSERT_TRUE(NiShaderFactory::SetRunParserCallback(RecordingParser));
    EXPECT_EQ(NiShaderFactory::RunParser("Source\\Shaders"), 7u);
    ASSERT_EQ(s_parserCalls.size(), 1u);
    EXPECT_EQ(s_parserCalls[0].directory, "Source\\Shaders");
    EXPECT_EQ(s_parserCalls[0].renderer, nullptr);
    EXPECT_EQ(s_parserCalls[0].target, "Data\\Shaders");
    EXPECT_TRUE(s_parserCalls[0].recurse);
    EXPECT_TRUE(s_errors.empty());
}

bool s_previousAliveDuringInsert = false;
bool s_previousDestroyed = false;

TEST_F(FactoryTest, RegisteringALibraryKeepsTheOneItReplacesAliveUntilTheInsertEnds)
{
    m_factory->InsertLibrary(new NamedLibrary("qmshaders", &s_previousDestroyed));
    s_previousDestroyed = false;
    m_factory->m_onInsert = [] { s_previousAliveDuringInsert = !s_previousDestroyed; };
    NiShaderLibraryPtr replacement = new NamedLibrary("qmshaders");
    NiShaderFactory::RegisterLibrary(replacement);
    EXPECT_TRUE(s_previousAliveDuringInsert);
    EXPECT_TRUE(s_previousDestroyed);
    EXPECT_EQ(m_factory->FindLibrary("qmshaders"), replacement);
    m_factory->m_onInsert = nullptr;

    NiShaderFactory::RemoveLibrary(replacement);
    EXPECT_EQ(m_factory->m_removed, (std::vector<std::string>{"qmshaders"}));
    EXPECT_EQ(m_factory->FindLibrary("qmshaders"), nullptr);
}

TEST_F(FactoryTest, ErrorReportsAreCutAt2047Characters)
{
    const std::string longName(5000, 'x');
    NiShaderFactory::ReportError(1, false, "Failed to find shader %s, Implementation %d\n", longName.c_str(),
                                 2);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0].text.size(), 2047u);
    EXPECT_EQ(s_errors[0].text.substr(0, 22), "Failed to find shader ");
    EXPECT_FALSE(s_errors[0].recoverable);
    NiShaderFactory::ReportError(1, true, "Failed to find shader %s, Implementation %d\n", "Water", 2);
    EXPECT_EQ(s_errors[1].text, "Failed to find shader Water, Implementation 2\n");
    EXPECT_TRUE(s_errors[1].recoverable);
}

TEST_F(FactoryTest, VersionCodesComeFromTheCurrentFactory)
{
    EXPECT_EQ(NiShader::CreateVertexShaderVersion(3, 0), 0xFFFE0300u);
    EXPECT_EQ(NiShader::CreatePixelShaderVersion(2, 0), 0xFFFF0200u);
    EXPECT_EQ(NiShader::CreateUserVersion(1, 4), 0xFFFD0104u);
    EXPECT_EQ(NiShader::GetMajorPixelShaderVersion(0xFFFF0201u), 2u);
    EXPECT_EQ(NiShader::GetMinorVertexShaderVersion(0xFFFE0301u), 1u);
}

// ---------------------------------------------------------------------------------------------
// Shader libraries

TEST_F(FactoryTest, ALibraryOwnsACopyOfItsName)
{
    char name[] = "corvelshaders";
    NiShaderLibraryPtr library = new NamedLibrary(name);
    name[0] = 'X';
    EXPECT_STREQ(library->GetName(), "corvelshaders");
    library->SetName("");
    EXPECT_EQ(library->GetName(), nullptr);
    library->SetName("qmshaders");
    EXPECT_STREQ(library->GetName(), "qmshaders");
    EXPECT_EQ(library->GetShader(nullptr, "Water", 0), nullptr);
    EXPECT_FALSE(library->ReleaseShader("Water", 0));
}
} // namespace
