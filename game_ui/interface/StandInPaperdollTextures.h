// The paperdoll texture cache until the paperdoll pictures exist: it hands out one
// character-creation picture that only counts its redraws and draws nothing (STANDINS.md).
#pragma once

#include "game/handlers/PaperdollTextureSource.h"

#include <memory>

namespace qm_interface
{

class CountingPaperdollTexture final : public PaperdollTextures::LWPaperdollTexture
{
public:
    void Rebuild() override { ++m_rebuilds; }
    int GetRebuildCount() const { return m_rebuilds; }

private:
    int m_rebuilds = 0;
};

class StandInPaperdollTextureCache final : public PaperdollTextures::ITextureCache
{
public:
    std::shared_ptr<PaperdollTextures::PaperdollTexture> GetCharacterCreationTexture() override;
    void ReleaseCharacterCreationTextureIfUnused() override;
    bool HoldsCharacterCreationTexture() const { return m_creation != nullptr; }

private:
    std::shared_ptr<CountingPaperdollTexture> m_creation;
};

// Installs the program's one stand-in cache; Remove uninstalls it and drops its picture.
void InstallStandInPaperdollTextures();
void RemoveStandInPaperdollTextures();

} // namespace qm_interface
