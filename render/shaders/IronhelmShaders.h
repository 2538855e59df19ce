// The character and fixture shaders of the Ironhelm set: the general material shader
// under three other names, each with its own type record and a description for tools.
#pragma once

#include "render/shaders/GenericShader.h"

class CorvelShaderDesc;

class IronhelmCharacterShader final : public GenericShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "IHM_Character";
    IronhelmCharacterShader();
    ~IronhelmCharacterShader() override;
    static const char* GetName() { return kName; }
    static CorvelShaderDesc* CreateDescription();
};

class IronhelmFixtureShader final : public GenericShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "IHM_Fixture";
    IronhelmFixtureShader();
    ~IronhelmFixtureShader() override;
    static const char* GetName() { return kName; }
    static CorvelShaderDesc* CreateDescription();
};

class IronhelmFixtureBlendShader final : public GenericShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "IHM_Fixture_Blend";
    IronhelmFixtureBlendShader();
    ~IronhelmFixtureBlendShader() override;
    static const char* GetName() { return kName; }
    static CorvelShaderDesc* CreateDescription();
};
