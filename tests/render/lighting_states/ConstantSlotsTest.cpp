// Constant slots: the compiled-table look-up, the buffer each lighting constant lands in per
// lighting mode, register 0, unbound and unused constants, and the shader test.
#include "tests/render/lighting_states/LightingStateTestScope.h"

#include <cstdint>

namespace lightingstatetest
{
namespace
{
TEST(ConstantSlotsTableTest, TheFirstEntryWithTheIdGivesTheRegister)
{
    // Program record: index, code size, entry count 3, target, then (id, first, count) entries.
    const uint8_t bytes[] = {0, 0, 0, 0, 0, 0, 3, 0, 3, 0, 4, 7, 10, 2, 7, 20, 1};
    const ShaderCompiler::ProgramRecord record{bytes, sizeof(bytes)};
    uint32_t count = 0;
    EXPECT_EQ(FindCompiledConstant(record, 7, &count), 10);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(FindCompiledConstant(record, 3, &count), 0) << "register 0 is a register";
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(FindCompiledConstant(record, 9), -1);
    EXPECT_EQ(FindCompiledConstant(ShaderCompiler::ProgramRecord{}, 7), -1) << "no compiled table";
}

TEST_F(LightingStateTest, AnUnboundBindingGivesTheSink)
{
    MakeShader(LightingShader::kHybrid);
    Capture();
    ShaderConstantBinding unbound(kShaderConstantFloatVector);
    uint32_t registers = 0;
    EXPECT_EQ(ResolveConstantSlot(unbound, *m_spGeneric, &registers), DummyConstantSlot);
    EXPECT_EQ(registers, 4u);
    EXPECT_EQ(ResolveConstantSlot(unbound, *m_spGeneric, nullptr, false), nullptr);
    EXPECT_EQ(GetConstantRegister(unbound), -1);
}

TEST_F(LightingStateTest, AConstantAnotherProgramHoldsOrNoneUsesGivesTheSink)
{
    FixtureOptions options;
    options.missing = {"light0_color_specular"};
    MakeShader(LightingShader::kHybrid, options);
    Capture();
    EXPECT_EQ(ResolveConstantSlot(Bindings().lights[0].specular, *m_spGeneric), DummyConstantSlot);
    // Bound, but the other program's table is not the binding's: no register.
    ShaderConstantBinding& colour = Bindings().lights[0].colour;
    ASSERT_EQ(colour.GetOwner(), &m_spShader->GetPixelProgram()->GetBlock());
    EXPECT_GE(GetConstantRegister(colour), 0);
    ShaderConstantBlock& vertex = m_spShader->GetVertexProgram()->GetBlock();
    EXPECT_EQ(ShaderConstantBinding::GetRegister(&colour, &vertex), -1);
}

TEST_F(LightingStateTest, SlotsLieInTheBufferOfTheirProgramForEveryMode)
{
    struct Case
    {
        const char* name;
        ShaderConstantBinding& (*binding)(LightingShaderBindings&);
        bool vertex[3]; // modes 0, 1, 2
    };
    const Case cases[] = {
        {"rim",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.rimlightColorFalloff; },
         {false, false, true}},
        {"base ambient",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.baseAmbientColor; },
         {false, false, true}},
        {"sky",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.skylightColor; },
         {false, false, false}},
        {"coefficients",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.ambientCoefficients; },
         {false, true, true}},
        {"colour",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[1].colour; },
         {false, false, true}},
        {"specular",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[2].specular; },
         {false, false, true}},
        {"direction",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[0].direction; },
         {false, false, true}},
        {"falloff",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[0].falloff; },
         {false, true, true}},
        {"vertex position",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[0].vertexPosition; },
         {true, true, true}},
        {"pixel position",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[0].pixelPosition; },
         {false, false, false}},
        {"matrix",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.lights[0].shadowMatrix; },
         {true, true, true}},
        {"shadow coefficient",
         [](LightingShaderBindings& b) -> ShaderConstantBinding&
         { return b.lights[0].lightMapShadowCoefficients; },
         {false, false, false}},
        {"multiplier",
         [](LightingShaderBindings& b) -> ShaderConstantBinding& { return b.diffuseLightmapMultiplier[3]; },
         {false, false, false}},
    };
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        MakeShader(mode);
        Capture();
        const CachedShaderState& state = *m_spGeneric;
        for (const Case& c : cases)
        {
            const ShaderConstantBinding& binding = c.binding(Bindings());
            uint32_t registers = 0;
            ConstantSlot slot = ResolveConstantSlot(binding, state, &registers);
            ASSERT_NE(slot, DummyConstantSlot) << c.name << " mode " << mode;
            const float* base = c.vertex[mode] ? state.GetVertexRegisters() : state.GetPixelRegisters();
            const uint32_t count =
                c.vertex[mode] ? state.GetVertexRegisterCount() : state.GetPixelRegisterCount();
            EXPECT_EQ(slot, base + 4 * GetConstantRegister(binding)) << c.name << " mode " << mode;
            // The whole constant lies inside its copy.
            EXPECT_LE(slot + 4 * registers, base + 4 * count) << c.name << " mode " << mode;
            EXPECT_EQ(registers, static_cast<uint32_t>(binding.GetCount())) << c.name << " mode " << mode;
        }
    }
}

TEST_F(LightingStateTest, OnlyLightingShadersAreFound)
{
    EXPECT_EQ(GetLightingShader(nullptr), nullptr);
    EXPECT_EQ(GetLightingShader(m_spShape), nullptr) << "no material";
    MakeShader(LightingShader::kHybrid);
    EXPECT_EQ(GetLightingShader(m_spShape), m_spShader);
}

} // namespace
} // namespace lightingstatetest
