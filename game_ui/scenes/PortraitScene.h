// A 128 x 128 rendered texture scene seen through a fixed orthographic portrait camera placed
// against the world viewer's view direction. It renders an empty scene, so its texture shows the
// clear colour. Nothing in the client makes one; the freeform container view is the kind in use.
#pragma once

#include "game_ui/scenes/RenderedTextureScene.h"

namespace qm_scenes
{
constexpr uint32_t kPortraitSceneSize = 128;

class PortraitScene final : public RenderedTextureScene
{
public:
    // The base, then the 128 x 128 target under the name.
    explicit PortraitScene(const std::string& name);

    // Clear colour, the camera's frustum, turn and place, then a render with no node.
    void Initialize() override;
    // Renders a new empty scene node.
    void Update() override;
};
} // namespace qm_scenes
