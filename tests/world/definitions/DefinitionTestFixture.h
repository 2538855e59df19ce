// A dictionary of a few names installed in a fresh asset manager, and the effect factories
// registered, for the definition reader tests.
#pragma once

#include "files/assets/AssetManager.h"
#include "tools/datalib/DefinitionRecordWriter.h"
#include "world/definitions/EffectFactoryRegistry.h"

#include <gtest/gtest.h>

class DefinitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAssetManager();
        m_strings.Id("smoke.nif");
        m_strings.Id("fire.ems.old");
        m_strings.Id("QMWaterShader");
        m_strings.Id("Data/WorldArt/a.dds");
        m_strings.Id("Data/WorldArt/b.dds");
        m_strings.Install();
        RegisterEffectFactories();
    }
    void TearDown() override { DestroyAssetManager(); }

    uint32_t Id(const std::string& text) { return m_strings.Id(text); }
    uint32_t OutOfRangeId() const { return static_cast<uint32_t>(m_strings.Strings().size()); }

    DefinitionStrings m_strings;
};
