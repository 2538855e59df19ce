// The model display: the model asked of the resource factory under its own scene, camera and light.
#include "ui/widgets/NifDisplay.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "ui/definitions/NifDisplayDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/UiDrawList.h"
#include "ui/widgets/WidgetParts.h"

#include <cmath>

namespace CorvUi
{
namespace
{
NiColor NifLightColor(const std::shared_ptr<ColorDef>& color)
{
    if (!color)
        return NiColor(0.0f, 0.0f, 0.0f);
    return NiColor(static_cast<float>(color->r.value) * NifDisplay::kColorScale,
                   static_cast<float>(color->g.value) * NifDisplay::kColorScale,
                   static_cast<float>(color->b.value) * NifDisplay::kColorScale);
}
} // namespace

NifDisplay::NifDisplay(const NifDisplayDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_ortho = def.ortho.value;
    m_fov = FiniteOrZero(def.fov.value);
    m_autoProps = def.autoprops.value;
    m_rotateAxis = def.rotateaxis.value >= 1 && def.rotateaxis.value <= 3 ? def.rotateaxis.value : 0;
    if (def.rotation)
    {
        m_angles = {static_cast<float>(def.rotation->x.value), static_cast<float>(def.rotation->y.value),
                    static_cast<float>(def.rotation->z.value)};
    }

    m_scene = new NiNode();
    m_camera = new NiCamera();
    NiFrustum frustum(m_ortho);
    if (!m_ortho && m_fov > 0.0f && m_fov < 180.0f)
    {
        const float half = std::tan(m_fov * 0.5f * kRadiansPerDegree);
        frustum = NiFrustum(-half, half, half, -half, 1.0f, 1000.0f, false);
    }
    m_camera->SetViewFrustum(frustum);
    m_camera->Update(0.0f);

    if (def.ambient)
    {
        m_light = new NiAmbientLight();
        m_light->SetAmbientColor(NifLightColor(def.ambient->ambientColor));
        m_light->SetDiffuseColor(NifLightColor(def.ambient->diffuseColor));
        m_light->SetSpecularColor(NifLightColor(def.ambient->specularColor));
        m_light->SetDimmer(FiniteOrZero(def.ambient->dimmer.value));
        m_light->SetSwitch(def.ambient->active.value);
        m_scene->AttachEffect(m_light);
    }

    ResourceFactory* const factory = info.factory;
    if (factory != nullptr && !def.nif.empty())
        m_model = factory->GetNif(def.nif);
    if (m_model)
    {
        if (def.translation)
        {
            m_model->SetTranslate(NiPoint3(FiniteOrZero(def.translation->x.value),
                                           FiniteOrZero(def.translation->y.value),
                                           FiniteOrZero(def.translation->z.value)));
        }
        else
        {
            m_model->SetTranslate(NiPoint3(0.0f, 0.0f, 0.0f));
        }
        const float scale = FiniteOrZero(def.scale.value);
        if (scale != 0.0f && !m_ortho)
            m_model->SetScale(std::fabs(scale));
        ApplyRotation();
        m_scene->AttachChild(m_model);
    }
    m_scene->Update(0.0f);
    m_scene->UpdateProperties();
    m_scene->UpdateEffects();
}

NifDisplay::~NifDisplay() = default;

NiAVObject* NifDisplay::GetModel() const
{
    return m_model;
}

NiNode* NifDisplay::GetScene() const
{
    return m_scene;
}

NiCamera* NifDisplay::GetCamera() const
{
    return m_camera;
}

NiAmbientLight* NifDisplay::GetLight() const
{
    return m_light;
}

void NifDisplay::ApplyRotation()
{
    if (!m_model)
        return;
    NiMatrix3 rotation;
    rotation.FromEulerAnglesXYZ(m_angles[0] * kRadiansPerDegree, m_angles[1] * kRadiansPerDegree,
                                m_angles[2] * kRadiansPerDegree);
    m_model->SetRotate(rotation);
}

void NifDisplay::Update(float elapsedSeconds)
{
    if (m_scene)
        m_scene->Update(0.0f, false);
    Window::Update(elapsedSeconds);
}

void NifDisplay::Draw(DrawList& list)
{
    if (m_model && m_scene && m_camera)
        list.AddScene(*m_camera, *m_scene, GetScreenRect());
}

bool NifDisplay::DragsOnPress() const
{
    return m_rotateAxis != 0;
}

void NifDisplay::OnLeftPress(float screenX, float /*screenY*/)
{
    m_dragging = m_rotateAxis != 0;
    m_dragX = screenX;
}

void NifDisplay::OnCapturedDrag(float screenX, float /*screenY*/)
{
    if (!m_dragging || !std::isfinite(screenX))
        return;
    float& angle = m_angles[static_cast<size_t>(m_rotateAxis - 1)];
    angle = std::fmod(angle + (screenX - m_dragX) * kDegreesPerDragPixel, 360.0f);
    m_dragX = screenX;
    ApplyRotation();
    if (m_scene)
        m_scene->Update(0.0f, false);
}

void NifDisplay::OnLeftRelease(bool /*over*/)
{
    m_dragging = false;
}
} // namespace CorvUi
