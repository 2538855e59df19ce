// The single-shader material library: counting, naming and enumerating the shader descriptions
// of the factory's libraries, empty libraries skipped, no factory, and materials by name.
#include "engine/core/NiSingleShaderMaterialLibrary.h"

#include "engine/core/NiMaterial.h"
#include "engine/core/NiShaderLibrary.h"
#include "engine/core/NiShaderLibraryInfo.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestShaderFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ListedLibrary : public NiShaderLibrary
{
public:
    ListedLibrary(const char* name, std::vector<std::string> shaders, bool withDesc = true)
        : NiShaderLibrary(name)
    {
        if (!withDesc)
        {
            return;
        }
        m_spInfo = new NiShaderLibraryInfo;
        for (const std::string& shader : shaders)
        {
            NiShaderRequirementsPtr desc = new NiShaderRequirements;
            desc->SetName(shader.c_str());
            m_spInfo->AddShaderDesc(desc);
        }
    }
    NiShaderLibraryInfo* GetShaderLibraryDesc() override { return m_spInfo; }
    void SetShaderLibraryDesc(NiShaderLibraryInfo* desc) override { m_spInfo = desc; }

    NiShaderLibraryInfoPtr m_spInfo;
};

// A factory whose library walk keeps its own position, as the engine's does.
class ListingFactory : public TestShaderFactory
{
public:
    NiShaderLibrary* GetFirstLibrary() override
    {
        m_position = 0;
        return GetNextLibrary();
    }
    NiShaderLibrary* GetNextLibrary() override
    {
        return m_position < m_libraries.size() ? static_cast<ListedLibrary*>(m_libraries[m_position++])
                                               : nullptr;
    }

    std::vector<NiPointer<ListedLibrary>> m_libraries;
    size_t m_position = 0;
};

class SingleShaderMaterialLibraryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_factory = new ListingFactory;
        NiShaderFactory::SetInstance(m_factory);
        m_library = NiSingleShaderMaterialLibrary::GetInstance();
        ASSERT_NE(m_library, nullptr);
    }
    void TearDown() override
    {
        NiShaderFactory::SetInstance(nullptr);
        m_factory = nullptr;
        EngineTest::TearDown();
    }
    void AddLibrary(const char* name, std::vector<std::string> shaders, bool withDesc = true)
    {
        m_factory->m_libraries.push_back(new ListedLibrary(name, std::move(shaders), withDesc));
    }
    std::vector<std::string> Enumerate()
    {
        std::vector<std::string> names;
        for (NiShaderDescBase* desc = m_library->GetFirstMaterialDesc(); desc != nullptr;
             desc = m_library->GetNextMaterialDesc())
        {
            names.emplace_back(desc->GetName());
            if (names.size() > 100)
            {
                break;
            }
        }
        return names;
    }

    NiPointer<ListingFactory> m_factory;
    NiSingleShaderMaterialLibrary* m_library = nullptr;
};

TEST_F(SingleShaderMaterialLibraryTest, CountsNamesAndEnumeratesEveryShaderOnce)
{
    AddLibrary("Stone", {"Granite", "Marble", "Slate"});
    AddLibrary("Metal", {"Iron", "Copper"});
    EXPECT_EQ(m_library->GetMaterialCount(), 5u);
    EXPECT_STREQ(m_library->GetMaterialName(0), "Granite");
    EXPECT_STREQ(m_library->GetMaterialName(3), "Iron");
    EXPECT_STREQ(m_library->GetMaterialName(4), "Copper");
    EXPECT_EQ(m_library->GetMaterialName(5), nullptr);
    EXPECT_EQ(Enumerate(), (std::vector<std::string>{"Granite", "Marble", "Slate", "Iron", "Copper"}));
    // The factory's own walk elsewhere in between does not disturb the enumeration.
    ASSERT_NE(m_library->GetFirstMaterialDesc(), nullptr);
    EXPECT_EQ(m_library->GetMaterialCount(), 5u);
    EXPECT_STREQ(m_library->GetNextMaterialDesc()->GetName(), "Marble");
}

TEST_F(SingleShaderMaterialLibraryTest, LibrariesWithoutDescriptionsAreSkipped)
{
    AddLibrary("Missing", {}, false);
    AddLibrary("Empty", {});
    AddLibrary("Wood", {"Oak"});
    AddLibrary("AlsoEmpty", {});
    AddLibrary("Glass", {"Frosted"});
    AddLibrary("Last", {}, false);
    EXPECT_EQ(m_library->GetMaterialCount(), 2u);
    EXPECT_STREQ(m_library->GetMaterialName(1), "Frosted");
    EXPECT_EQ(Enumerate(), (std::vector<std::string>{"Oak", "Frosted"}));
}

TEST_F(SingleShaderMaterialLibraryTest, NothingToListEndsAtOnce)
{
    EXPECT_EQ(m_library->GetMaterialCount(), 0u);
    EXPECT_EQ(m_library->GetFirstMaterialDesc(), nullptr);
    AddLibrary("Empty", {});
    AddLibrary("Missing", {}, false);
    EXPECT_EQ(m_library->GetFirstMaterialDesc(), nullptr);
    EXPECT_EQ(m_library->GetNextMaterialDesc(), nullptr);

    AddLibrary("Wood", {"Oak"});
    NiShaderFactory::SetInstance(nullptr);
    EXPECT_EQ(m_library->GetMaterialCount(), 0u);
    EXPECT_EQ(m_library->GetMaterialName(0), nullptr);
    EXPECT_EQ(m_library->GetFirstMaterialDesc(), nullptr);
    EXPECT_EQ(m_library->GetNextMaterialDesc(), nullptr);
}

TEST_F(SingleShaderMaterialLibraryTest, LibraryLeavingTheFactoryEndsTheEnumeration)
{
    AddLibrary("Wood", {"Oak", "Pine"});
    ASSERT_NE(m_library->GetFirstMaterialDesc(), nullptr);
    m_factory->m_libraries.clear();
    AddLibrary("Glass", {"Frosted"});
    EXPECT_EQ(m_library->GetNextMaterialDesc(), nullptr);
}

TEST_F(SingleShaderMaterialLibraryTest, MaterialsByName)
{
    AddLibrary("Wood", {"Oak"});
    NiMaterialPtr oak = m_library->CreateMaterial(NiFixedString("Oak"));
    ASSERT_NE(oak, nullptr);
    EXPECT_STREQ(oak->GetName(), "Oak");
    EXPECT_EQ(m_library->CreateMaterial(NiFixedString("Oak")), oak);
    // Offered even for a name no shader has.
    NiMaterialPtr none = m_library->CreateMaterial(NiFixedString("Nothing"));
    ASSERT_NE(none, nullptr);
    EXPECT_NE(none, oak);
    // The engine-wide lookup finds listed names through the library.
    EXPECT_EQ(NiMaterialLibrary::CreateMaterialByName(NiFixedString("Oak")), oak);
}
} // namespace
