// The program factory: directories and their search order, the reports of a file found nowhere,
// creators by extension, and programs kept by name.
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "tests/engine/dx9/shaders/ShaderProgramTestScope.h"

#include <algorithm>

namespace dx9test
{
namespace
{

const char* const kVertexSource = R"(
float4x4 transform;
float4 main(float4 position : POSITION) : POSITION
{
    return mul(position, transform);
}
)";

class NiD3DProgramFactoryTest : public ShaderProgramTest
{
protected:
    NiD3DProgramFactory* Factory() { return NiD3DProgramFactory::GetInstance(); }

    std::vector<std::string> Directories()
    {
        std::vector<std::string> directories;
        void* position = nullptr;
        for (const char* directory = Factory()->GetFirstProgramDirectory(position); directory != nullptr;
             directory = Factory()->GetNextProgramDirectory(position))
        {
            directories.emplace_back(directory);
        }
        return directories;
    }

    size_t CountReports(const std::string& prefix)
    {
        return static_cast<size_t>(std::count_if(Reports().begin(), Reports().end(),
                                                 [&](const std::string& text)
                                                 { return text.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(NiD3DProgramFactoryTest, TheStaticDataRegistersTheThreeCreators)
{
    ASSERT_NE(Factory(), nullptr);
    NiD3DShaderProgramCreator* hlsl = NiD3DProgramFactory::GetProgramCreator("hlsl");
    NiD3DShaderProgramCreator* assembly = NiD3DProgramFactory::GetProgramCreator("vsh");
    NiD3DShaderProgramCreator* object = NiD3DProgramFactory::GetProgramCreator("vso");
    EXPECT_NE(dynamic_cast<NiD3DShaderProgramCreatorHLSL*>(hlsl), nullptr);
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("Shaders/Water.PSH"), assembly);
    EXPECT_NE(dynamic_cast<NiD3DShaderProgramCreatorObj*>(object), nullptr);
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("pso"), object);
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("fx"), nullptr);
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator(""), nullptr);
}

TEST_F(NiD3DProgramFactoryTest, AFileInBothDirectoriesIsFoundInTheOneAddedLast)
{
    WriteFile("A/glow.hlsl", kVertexSource);
    const std::string inB = WriteFile("B/glow.hlsl", kVertexSource);
    Factory()->AddProgramDirectory(Folder("A").c_str());
    Factory()->AddProgramDirectory(Folder("B").c_str());
    char result[NiD3DProgramFactory::kMaxPath] = {};
    ASSERT_TRUE(NiD3DProgramFactory::ResolveProgramFileName("glow.hlsl", result));
    EXPECT_EQ(std::string(result), EngineFolder("B") + "\\glow.hlsl")
        << "the candidate joins folder and name with a backslash";
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NiD3DProgramFactoryTest, SlashesAndLetterCaseGiveOneDirectory)
{
    Factory()->AddProgramDirectory("Data/Shaders/");
    Factory()->AddProgramDirectory("DATA\\SHADERS\\");
    Factory()->AddProgramDirectory("");
    Factory()->AddProgramDirectory(nullptr);
    EXPECT_EQ(Directories(), std::vector<std::string>({"Data\\Shaders\\"}));
    Factory()->AddProgramDirectory("Other");
    EXPECT_EQ(Directories(), std::vector<std::string>({"Other", "Data\\Shaders\\"}));
    Factory()->RemoveProgramDirectory("data/shaders/");
    EXPECT_EQ(Directories(), std::vector<std::string>({"Other"}));
}

TEST_F(NiD3DProgramFactoryTest, ANameThatExistsAsItIsNeedsNoDirectory)
{
    const std::string path = WriteFile("here.hlsl", kVertexSource);
    Factory()->AddProgramDirectory(Folder("elsewhere").c_str());
    char result[NiD3DProgramFactory::kMaxPath] = {};
    ASSERT_TRUE(NiD3DProgramFactory::ResolveProgramFileName(path.c_str(), result));
    EXPECT_EQ(std::string(result), path);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NiD3DProgramFactoryTest, AFileFoundNowhereIsReportedOncePerDirectory)
{
    Factory()->AddProgramDirectory(Folder("A").c_str());
    Factory()->AddProgramDirectory(Folder("B").c_str());
    char result[NiD3DProgramFactory::kMaxPath] = {};
    EXPECT_FALSE(NiD3DProgramFactory::ResolveProgramFileName("missing.hlsl", result));
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0],
              "Shader program file not found missing.hlsl in directory " + EngineFolder("B") + "\n");
    EXPECT_EQ(Reports()[1],
              "Shader program file not found missing.hlsl in directory " + EngineFolder("A") + "\n");
    EXPECT_EQ(std::string(result), EngineFolder("A") + "\\missing.hlsl")
        << "the last candidate stays in the result";
}

TEST_F(NiD3DProgramFactoryTest, ASecondRequestOfANameAnswersTheFirstProgram)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const std::string first = WriteFile("first.hlsl", kVertexSource);
    const std::string second = WriteFile("second.hlsl", kVertexSource);
    const NiD3DVertexShaderPtr made = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Shared", first.c_str(), nullptr, nullptr, nullptr, 0, false, true);
    ASSERT_NE(made, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    const NiD3DVertexShaderPtr again = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Shared", second.c_str(), nullptr, nullptr, nullptr, 0, false, true);
    EXPECT_EQ(again, made);
    EXPECT_EQ(std::string(made->GetShaderProgramName()), first);
    EXPECT_EQ(Factory()->FindVertexShader("Shared"), made);
}

TEST_F(NiD3DProgramFactoryTest, ADestroyedProgramLeavesTheFactory)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const std::string file = WriteFile("gone.hlsl", kVertexSource);
    NiD3DVertexShaderPtr made = NiD3DProgramFactory::CreateVertexShaderFromFile(
        "Gone", file.c_str(), nullptr, nullptr, nullptr, 0, false, true);
    ASSERT_NE(made, nullptr);
    made = nullptr;
    EXPECT_EQ(Factory()->FindVertexShader("Gone"), nullptr);
}

TEST_F(NiD3DProgramFactoryTest, ExtensionsAreStoredLowerCaseAndADottedOneIsRefused)
{
    NiD3DShaderProgramCreator* original = NiD3DProgramFactory::GetProgramCreator("hlsl");
    NiD3DShaderProgramCreatorHLSL other;
    EXPECT_FALSE(NiD3DProgramFactory::RegisterProgramCreator(".x", &other));
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("x"), nullptr);
    EXPECT_TRUE(NiD3DProgramFactory::RegisterProgramCreator("HLSL", &other));
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("effect.hlsl"), &other);
    EXPECT_TRUE(NiD3DProgramFactory::RegisterProgramCreator("hlsl", original));
    NiD3DProgramFactory::UnregisterProgramCreator(&other);
    EXPECT_EQ(NiD3DProgramFactory::GetProgramCreator("hlsl"), original);
}

TEST_F(NiD3DProgramFactoryTest, NamesOf260CharactersOrMoreAreRefused)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const std::string longName(300, 'n');
    EXPECT_EQ(NiD3DProgramFactory::CreateVertexShaderFromFile("Long", (longName + ".hlsl").c_str(), nullptr,
                                                              nullptr, nullptr, 0, false, true),
              nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "Invalid shader file name\n");
    Reports().clear();
    EXPECT_EQ(NiD3DProgramFactory::CreatePixelShaderFromFile("Long", (longName + ".pso").c_str(), nullptr,
                                                             nullptr, true),
              nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>({"Invalid shader file name\n"}));
    Reports().clear();
    Factory()->AddProgramDirectory(longName.c_str());
    EXPECT_TRUE(Directories().empty());
    EXPECT_EQ(Reports(), std::vector<std::string>({"Invalid or no shader program directory\n"}));
}

} // namespace
} // namespace dx9test
