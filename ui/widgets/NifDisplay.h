// The model display: a window that shows a 3-D model, asked of the resource factory by the name
// in `nif` (`GetNif`), under a scene node of its own with its camera and, from `ambient`, an
// ambient light. The model is placed by `translation`, turned by `rotation` (whole degrees about
// x, y and z, applied as Euler angles in that order) and scaled by the absolute value of `scale`
// (only when it is not 0 and the camera is not orthographic). A missing `translation` places it
// at the origin, a missing `rotation` leaves it unturned and a missing light colour is black.
// With `rotateaxis` 1, 2 or 3 a left drag turns the model about x, y or z by one degree per
// pixel of horizontal mouse movement (rightward turns by positive angles).
// No model (the factory's model tables are empty in the client) draws nothing.
#pragma once

#include "engine/core/NiPointer.h"
#include "ui/core/Window.h"

#include <array>
#include <string>

class NiAVObject;
class NiAmbientLight;
class NiCamera;
class NiNode;

namespace CorvUi
{
class NifDisplayDef;

class NifDisplay : public Window
{
public:
    static constexpr float kRadiansPerDegree = 0.0174533f;
    static constexpr float kColorScale = 0.00392157f;
    static constexpr float kDegreesPerDragPixel = 1.0f;

    NifDisplay(const NifDisplayDef& def, const WindowCreationInfo& info);
    ~NifDisplay() override;
    WindowType GetTypeId() const override { return WindowType::kNifDisplay; }

    // The model under the display's scene node; null when the factory had none.
    NiAVObject* GetModel() const;
    NiNode* GetScene() const;
    NiCamera* GetCamera() const;
    // Null when the definition has no `ambient`.
    NiAmbientLight* GetLight() const;

    bool IsOrtho() const { return m_ortho; }
    float GetFov() const { return m_fov; }
    bool UsesAutoProperties() const { return m_autoProps; }
    // 0 none, 1 x, 2 y, 3 z.
    int32_t GetRotateAxis() const { return m_rotateAxis; }
    // Degrees about x, y and z: the definition's angles plus what drags added.
    const std::array<float, 3>& GetAngles() const { return m_angles; }

    void Update(float elapsedSeconds) override;
    // The model through the display's camera into its screen rectangle, over what lies beneath.
    void Draw(DrawList& list) override;
    bool DragsOnPress() const override;
    void OnLeftPress(float screenX, float screenY) override;
    void OnCapturedDrag(float screenX, float screenY) override;
    void OnLeftRelease(bool over) override;

private:
    void ApplyRotation();

    NiPointer<NiNode> m_scene;
    NiPointer<NiAVObject> m_model;
    NiPointer<NiCamera> m_camera;
    NiPointer<NiAmbientLight> m_light;
    bool m_ortho = false;
    float m_fov = 0.0f;
    bool m_autoProps = false;
    int32_t m_rotateAxis = 0;
    std::array<float, 3> m_angles{};
    bool m_dragging = false;
    float m_dragX = 0.0f;
};
} // namespace CorvUi
