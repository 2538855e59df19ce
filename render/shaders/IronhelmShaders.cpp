// The three renamed general material shaders and their tool descriptions.
#include "render/shaders/IronhelmShaders.h"

#include "render/shaderlib/CorvelShaderDescriptions.h"

NiImplementRTTI(IronhelmCharacterShader, GenericShader);
NiImplementRTTI(IronhelmFixtureShader, GenericShader);
NiImplementRTTI(IronhelmFixtureBlendShader, GenericShader);

namespace
{
CorvelShaderDesc* DescribeIronhelmShader(const char* name, const char* text)
{
    auto* description = new CorvelShaderDesc;
    description->SetName(name);
    description->SetDescription(text);
    auto* implementation = new CorvelImplementationDesc;
    implementation->SetFlags(0x2);
    implementation->SetFlags(0x8);
    implementation->AddVersion(kShaderRangeVertex, 0xFFFE0200u);
    implementation->AddVersion(kShaderRangePixel, 0xFFFF0200u);
    implementation->AddVersion(kShaderRangeUser, 0xFFFE0000u);
    implementation->SetFirstValue(50);
    implementation->SetSecondValue(0);
    description->AddImplementation(implementation);
    return description;
}
} // namespace

IronhelmCharacterShader::IronhelmCharacterShader()
{
    SetName(NiFixedString(kName));
}

IronhelmCharacterShader::~IronhelmCharacterShader() = default;

CorvelShaderDesc* IronhelmCharacterShader::CreateDescription()
{
    return DescribeIronhelmShader(kName, "Ironhelm figure Test shader. Not actually used in game..");
}

IronhelmFixtureShader::IronhelmFixtureShader()
{
    SetName(NiFixedString(kName));
}

IronhelmFixtureShader::~IronhelmFixtureShader() = default;

CorvelShaderDesc* IronhelmFixtureShader::CreateDescription()
{
    return DescribeIronhelmShader(kName, "Ironhelm fixture shader. Used in game.");
}

IronhelmFixtureBlendShader::IronhelmFixtureBlendShader()
{
    SetName(NiFixedString(kName));
}

IronhelmFixtureBlendShader::~IronhelmFixtureBlendShader() = default;

CorvelShaderDesc* IronhelmFixtureBlendShader::CreateDescription()
{
    return DescribeIronhelmShader(kName, "Ironhelm fixture blender shader. Used in game.");
}
