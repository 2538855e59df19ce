// The portrait scene's camera and renders.
#include "game_ui/scenes/PortraitScene.h"

#include "engine/core/NiNode.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiMath.h"
#include "render/world/QMWorldViewer.h"

namespace qm_scenes
{
namespace
{
const NiPoint3 kPortraitBase(-0.3f, 0.0f, 0.2f);
constexpr float kPortraitDistance = 20.0f;
constexpr float kPortraitTilt = -0.05f;
} // namespace

PortraitScene::PortraitScene(const std::string& name)
{
    CreateRenderTarget(name, kPortraitSceneSize, kPortraitSceneSize);
}

void PortraitScene::Initialize()
{
    SetClearColor(NiColorA(0.0f, 0.0f, 0.0f, 1.0f));
    NiCamera* camera = GetCamera();
    camera->SetViewFrustum(NiFrustum(-0.8f, 0.8f, 0.6f, -0.6f, 2.0f, 50.0f, true));
    camera->SetViewPort(NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    NiMatrix3 tilt;
    tilt.MakeZRotation(kPortraitTilt);
    NiMatrix3 down;
    down.MakeXRotation(-NI_PI / 4.0f);
    NiMatrix3 turn;
    turn.MakeZRotation(-NI_PI / 2.0f);
    camera->SetRotate(tilt * down * turn);
    NiPoint3 view(0.0f, 0.0f, 0.0f);
    if (const QMWorldViewer* viewer = QMWorldViewer::GetInstance())
        view = viewer->GetViewDirection();
    camera->SetTranslate(kPortraitBase - view * kPortraitDistance);
    camera->Update(0.0f);
    RenderScene(nullptr);
}

void PortraitScene::Update()
{
    const NiNodePtr node = new NiNode();
    RenderScene(node);
}
} // namespace qm_scenes
