// The Corvel shader library: the registry walk with version minima and fall-backs, descriptions and their
// ".maxui" texts, shared compilers, the file search, library-wide compiler operations, default
// textures and the scene operations.
#include "render/shaderlib/CorvelShaderLibrary.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiShaderLibraryInfo.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "files/fs/FileSystem.h"
#include "render/shaderlib/CorvelBaseShader.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "render/shaderlib/SimpleFFP.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "render/shaderlib/VCAlphaTextureBlendShader.h"
#include "tests/engine/dx9/DrawSceneBuilder.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace librarytest
{

const char* const kSource = R"(//# target vs_2_0
//# param LEVEL 4
float4 offset;
float4 main(float4 position : POSITION) : POSITION { return position + offset * LEVEL; }
)";

// A Corvel shader that never initialises, for the fall-back walk.
class RefusingShader : public CorvelBaseShader
{
public:
    bool Initialize() override { return false; }
};

NiShader* MakeRefusing()
{
    return new RefusingShader;
}

NiShader* MakeSimple()
{
    return new SimpleFFP;
}

class CorvelShaderLibraryTest : public shaderlibtest::StudioLibraryTest
{
};

TEST_F(CorvelShaderLibraryTest, APixelShader14DeviceGetsOnlySimpleFFP)
{
    dx9test::Profile().caps.pixelShaderVersion = 0xFFFF0104u;
    dx9test::Profile().caps.vertexShaderVersion = 0xFFFE0101u;
    CorvelShaderLibrary* library = StartLibrary();
    for (const CorvelShaderRegistryEntry& entry : CorvelShaderLibrary::GetShaderRegistry())
    {
        NiPointer<NiShader> shader = library->GetShader(m_spRenderer, entry.name, 0);
        if (std::strcmp(entry.name, "SimpleFFP") == 0)
        {
            ASSERT_NE(shader, nullptr);
            EXPECT_STREQ(shader->GetName(), "SimpleFFP");
            EXPECT_TRUE(shader->IsInitialized());
        }
        else
        {
            EXPECT_EQ(shader, nullptr) << entry.name;
        }
    }
    EXPECT_EQ(library->GetPixelShaderVersion(), 0xFFFF0104u);

    // The force flag ignores the version minima.
    CorvelShaderLibrary::SetForceFlag(true);
    NiPointer<NiShader> forced = library->GetShader(m_spRenderer, "VCAlphaTextureBlender", 0);
    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(dynamic_cast<VCAlphaTextureBlendShader*>(static_cast<NiShader*>(forced)) != nullptr);
}

TEST_F(CorvelShaderLibraryTest, NamesMatchExactlyAndLaterRecordsAreFallBacks)
{
    CorvelShaderLibrary* library = StartLibrary();
    EXPECT_EQ(library->GetShader(m_spRenderer, "simpleffp", 0), nullptr);
    EXPECT_EQ(library->GetShader(m_spRenderer, "corvelgeneric", 0), nullptr);
    EXPECT_EQ(library->GetShader(m_spRenderer, nullptr, 0), nullptr);

    CorvelShaderLibrary::SetShaderRegistry(
        {{"Twice", nullptr, &MakeRefusing, 0, 0}, {"Twice", nullptr, &MakeSimple, 0, 0}});
    NiPointer<NiShader> shader = library->GetShader(m_spRenderer, "Twice", 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(dynamic_cast<SimpleFFP*>(static_cast<NiShader*>(shader)) != nullptr);

    // With the force flag the first record's shader is taken even though it refuses.
    CorvelShaderLibrary::SetForceFlag(true);
    shader = library->GetShader(m_spRenderer, "Twice", 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(dynamic_cast<SimpleFFP*>(static_cast<NiShader*>(shader)) != nullptr);
}

TEST_F(CorvelShaderLibraryTest, CreationNeedsTheLibraryNameAndStoresDirectoriesWithoutTheirDot)
{
    CreateRenderer();
    NiD3DShaderLibrary* made = nullptr;
    const char* const directories[] = {".\\Shaders", "", "./Other", "Plain"};
    EXPECT_FALSE(CreateCorvelShaderLibrary("QMShaderLibrary.nl9", m_spRenderer, 4, directories, made));
    EXPECT_EQ(made, nullptr);
    ASSERT_TRUE(CreateCorvelShaderLibrary("CorvelShaders", m_spRenderer, 4, directories, made));
    NiPointer<NiD3DShaderLibrary> hold = made;
    auto* library = static_cast<CorvelShaderLibrary*>(made);
    EXPECT_EQ(CorvelShaderLibrary::GetLibrary(), library);
    EXPECT_STREQ(library->GetName(), "CorvelShaders");
    EXPECT_EQ(library->GetRenderer(), m_spRenderer);
    EXPECT_EQ(library->GetDirectories(), (std::vector<std::string>{"Shaders", "Other", "Plain"}));
    hold = nullptr;
    EXPECT_EQ(CorvelShaderLibrary::GetLibrary(), nullptr);
}

TEST_F(CorvelShaderLibraryTest, WithoutDirectoriesNoOutputFileOpens)
{
    CreateRenderer();
    NiPointer<CorvelShaderLibrary> library = new CorvelShaderLibrary({});
    const char bytes[] = "x";
    EXPECT_FALSE(library->OpenShaderOutputFile("Anything.vsh.cache", bytes, 1));
    library = nullptr;
}

TEST_F(CorvelShaderLibraryTest, FilesAreSearchedInTheDirectoriesThenByTheBareName)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("Shaders/Water.vsh", std::string("in the directory")));
    ASSERT_TRUE(folder.WriteFile("Water.vsh", std::string("beside the program")));
    ASSERT_TRUE(folder.WriteFile("Bare.txt", std::string("bare")));
    FileSystem::SetRootPath((folder.Path() + "/").c_str());
    CreateRenderer();
    NiPointer<CorvelShaderLibrary> library = new CorvelShaderLibrary({".\\shaders", "Missing"});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(library->OpenShaderInputFile("WATER.vsh", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "in the directory");
    std::string text;
    ASSERT_TRUE(library->OpenShaderInputStream("Bare.txt", text));
    EXPECT_EQ(text, "bare");
    EXPECT_FALSE(library->OpenShaderInputFile("Absent.vsh", bytes));
    EXPECT_FALSE(library->OpenShaderInputFile("Water.vsh", bytes, 4)); // larger than the limit

    // Output goes to the first directory that exists, never beside the program.
    ASSERT_TRUE(library->OpenShaderOutputFile("Water.vsh.cache", "hSvC", 4));
    std::vector<uint8_t> written;
    ASSERT_TRUE(library->OpenShaderInputFile("Water.vsh.cache", written));
    EXPECT_EQ(std::string(written.begin(), written.end()), "hSvC");
    library = nullptr;
    library = new CorvelShaderLibrary({});
    EXPECT_FALSE(library->OpenShaderOutputFile("Water.vsh.cache", "hSvC", 4));
    library = nullptr;
    FileSystem::SetRootPath("");
}

TEST_F(CorvelShaderLibraryTest, OneCompilerPerPathAndStage)
{
    CorvelShaderLibrary* library = StartLibrary();
    VertexShaderCompiler* first = library->GetVertexShaderCompiler("Shaders\\Water.vsh");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(library->GetVertexShaderCompiler("shaders\\WATER.VSH"), first);
    PixelShaderCompiler* pixel = library->GetPixelShaderCompiler("Shaders\\Water.vsh");
    ASSERT_NE(pixel, nullptr);
    EXPECT_NE(static_cast<ShaderCompiler*>(pixel), static_cast<ShaderCompiler*>(first));
    EXPECT_EQ(library->GetCompilerCount(), 2u);
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_EQ(library->GetVertexShaderCompiler(""), nullptr);
}

TEST_F(CorvelShaderLibraryTest, ReloadSaveAndBroadcastReachEveryLoadedCompiler)
{
    m_kFiles.Put("Level.vsh", kSource);
    CorvelShaderLibrary* library = StartLibrary();
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Level.vsh"));
    ShaderConstantBinding level(kShaderConstantParameter);
    ShaderConstantBinding offset(kShaderConstantFloatVector);
    level.Attach("LEVEL", block);
    offset.Attach("offset", block);

    const float values[4] = {2.9f, 1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(library->SetShaderParameterAll(values, nullptr, "LEVEL"));
    EXPECT_EQ(level.GetInt(), 2);
    EXPECT_TRUE(library->SetShaderParameterAll(values, "level.VSH", "offset"));
    EXPECT_EQ(std::memcmp(offset.GetFloats(), values, 16), 0);
    EXPECT_FALSE(library->SetShaderParameterAll(values, "Other.vsh", "LEVEL"));
    EXPECT_FALSE(library->SetShaderParameterAll(values, nullptr, "nothing"));

    // A compiled permutation makes the compiler dirty; saving writes its cache beside the source.
    ASSERT_TRUE(block.IsCurrentProgramUsable());
    library->SaveAllShaderCaches();
    EXPECT_TRUE(m_kFiles.Has("Level.vsh.cache"));

    // Reloading reads the changed source: the parameter now has 8 values.
    m_kFiles.Put("Level.vsh",
                 std::string(kSource).replace(std::string(kSource).find("LEVEL 4"), 7, "LEVEL 8"));
    library->ReloadAllShaderSources();
    ASSERT_EQ(block.GetCompiler()->GetParameters().size(), 1u);
    EXPECT_EQ(block.GetCompiler()->GetParameters()[0].max, 7);
    EXPECT_EQ(level.GetInt(), 2);
}

TEST_F(CorvelShaderLibraryTest, TheDescriptionListsShaderDescriptionsWithTheirInterfaceTextsVerbatim)
{
    const std::string text = "  rollout \"Blend\"\r\n  <bad> {{ not parsed\n";
    m_kFiles.Put("Data\\VCAlphaTextureBlender.maxui", text);
    CorvelShaderLibrary* library = StartLibrary();
    NiShaderLibraryInfo* info = library->GetShaderLibraryDesc();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(library->GetShaderLibraryDesc(), info);
    EXPECT_STREQ(info->GetName(), "CorvelShaders");
    EXPECT_STREQ(info->GetDescription(), "Collection of shaders for use in Corvel Products.");
    // The blender and the three Ironhelm shaders have descriptions.
    ASSERT_EQ(info->GetShaderCount(), 4u);
    auto* description = static_cast<CorvelShaderDesc*>(info->GetShaderDesc("VCAlphaTextureBlender"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetUserInterfaceText(), text);
    EXPECT_EQ(description->GetImplementationCount(), 1u);
    ASSERT_EQ(description->GetTextureAttributes().size(), 4u);
    EXPECT_EQ(description->GetTextureAttributes()[1].name, "Texture2");
    EXPECT_EQ(description->GetTextureAttributes()[1].text, "2nd Texture");
    EXPECT_EQ(description->GetTextureAttributes()[3].map, 3u);
    EXPECT_EQ(description->GetFlags() & 0xA, 0x2u);
    EXPECT_EQ(info->GetMinVersion(kShaderRangeVertex), 0xFFFE0000u);
    EXPECT_EQ(info->GetMaxVersion(kShaderRangePixel), 0xFFFF0200u);
    EXPECT_EQ(info->GetFirstValue(), 50u); // the Ironhelm shaders' hint
}

TEST_F(CorvelShaderLibraryTest, DefaultTexturesAreMadeOnceEach)
{
    EXPECT_EQ(CorvelShaderLibrary::GetWhiteTexture(), nullptr);
    StartLibrary();
    NiTexture* white = CorvelShaderLibrary::GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(CorvelShaderLibrary::GetWhiteTexture(), white);
    EXPECT_NE(CorvelShaderLibrary::GetSecondWhiteTexture(), white);
    EXPECT_EQ(white->GetWidth(), 4u);
    EXPECT_EQ(white->GetHeight(), 4u);
    for (NiTexture* texture :
         {CorvelShaderLibrary::GetFlatNormalTexture(), CorvelShaderLibrary::GetOpaqueBlackTexture(),
          CorvelShaderLibrary::GetGreyTexture(), CorvelShaderLibrary::GetTransparentBlackTexture()})
    {
        EXPECT_NE(texture, nullptr);
    }
}

struct MaterialScene
{
    NiPointer<NiNode> root = new NiNode;
    NiPointer<NiTriShape> shape;

    MaterialScene()
    {
        shape = drawtest::Shape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, drawtest::Colors(3, NiColorA(1, 1, 1, 1)),
                                {0, 1, 2});
        root->AttachChild(shape);
    }
};

TEST_F(CorvelShaderLibraryTest, ApplyingAShaderKeepsAMaterialOfItsNameAndDropsTheOthers)
{
    StartLibrary();
    NiPointer<NiShader> shader = new SimpleFFP;
    MaterialScene scene;
    NiPointer<NiMaterial> other = NiSingleShaderMaterial::Create("SomethingElse");
    NiPointer<NiMaterial> named = NiSingleShaderMaterial::Create("SimpleFFP");
    scene.shape->ApplyMaterial(other);
    scene.shape->ApplyMaterial(named);
    NiPointer<NiMaterial> third = NiSingleShaderMaterial::Create("Third");
    scene.shape->ApplyAndSetActiveMaterial(third);

    ApplyShaderToSceneTree(scene.root, shader);
    ASSERT_EQ(scene.shape->GetMaterialCount(), 1u);
    EXPECT_EQ(scene.shape->GetActiveMaterial(), named);

    // A geometry without a material of that name gets the shader's own material.
    MaterialScene plain;
    ApplyShaderToSceneTree(plain.root, shader);
    ASSERT_EQ(plain.shape->GetMaterialCount(), 1u);
    EXPECT_EQ(plain.shape->GetActiveMaterial()->GetName(), shader->GetName());

    // None removes every material.
    ApplyShaderToSceneTree(scene.root, nullptr);
    EXPECT_EQ(scene.shape->GetMaterialCount(), 0u);
}

TEST_F(CorvelShaderLibraryTest, KeepingTheActiveMaterialDropsTheRest)
{
    StartLibrary();
    MaterialScene scene;
    NiPointer<NiMaterial> first = NiSingleShaderMaterial::Create("First");
    NiPointer<NiMaterial> second = NiSingleShaderMaterial::Create("Second");
    scene.shape->ApplyMaterial(first);
    scene.shape->ApplyAndSetActiveMaterial(second);
    KeepActiveMaterialInSceneTree(scene.root);
    ASSERT_EQ(scene.shape->GetMaterialCount(), 1u);
    EXPECT_EQ(scene.shape->GetActiveMaterial(), second);

    ApplyMaterialToSceneTree(scene.root, first);
    ASSERT_EQ(scene.shape->GetMaterialCount(), 1u);
    EXPECT_EQ(scene.shape->GetActiveMaterial(), first);
}

} // namespace librarytest
