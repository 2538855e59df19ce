// What loading sprite textures needs in a test: the engine with its image readers, the engine's
// files read through the file system, an asset manager, and a known camera frame for the
// sprite art. Undone in reverse order; the sprite art cache is emptied at both ends.
#pragma once

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/assets/AssetManager.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/world/SpriteArtInfo.h"

namespace qm::test
{
class SpriteArtEngine
{
public:
    // Up along y, right along z, looking along x; heights rise along y.
    static NiMatrix3 TestCameraRotation()
    {
        return NiMatrix3(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f));
    }

    SpriteArtEngine()
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        CreateAssetManager();
        ReleaseSpriteArt();
        SetSpriteArtCamera(TestCameraRotation(), NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, -1.0f, 0.0f));
    }
    ~SpriteArtEngine()
    {
        ReleaseSpriteArt();
        DestroyAssetManager();
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }
    SpriteArtEngine(const SpriteArtEngine&) = delete;
    SpriteArtEngine& operator=(const SpriteArtEngine&) = delete;
};
} // namespace qm::test
