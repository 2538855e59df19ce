// Camera: frustum clamps, the world-to-camera projection, picking rays, screen projection,
// streaming, cloning and comparison.
#include "engine/core/NiCamera.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

NiImplementRTTI(NiCamera, NiAVObject);

namespace
{
char* FormatViewerLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

char* FormatViewerLine(const char* format, ...)
{
    constexpr size_t kSize = 256;
    auto* text = static_cast<char*>(NiMalloc(kSize));
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kSize, format, args);
    va_end(args);
    return text;
}

float RowDot(const float (&row)[4], const NiPoint3& point)
{
    return row[0] * point.x + row[1] * point.y + row[2] * point.z + row[3];
}
} // namespace

NiCamera::NiCamera()
{
    UpdateWorldData();
    UpdateWorldBound();
}

void NiCamera::SetViewFrustum(const NiFrustum& frustum)
{
    m_kViewFrustum = frustum;
    m_kViewFrustum.m_fNear =
        std::max({frustum.m_fNear, frustum.m_fFar / m_fMaxFarNearRatio, m_fMinNearPlaneDist});
}

void NiCamera::AdjustAspectRatio(float aspect, bool keepHorizontal)
{
    NiFrustum& f = m_kViewFrustum;
    if (keepHorizontal)
    {
        const float center = (f.m_fTop + f.m_fBottom) * 0.5f;
        const float half = (f.m_fRight - f.m_fLeft) / aspect * 0.5f;
        f.m_fTop = center + half;
        f.m_fBottom = center - half;
    }
    else
    {
        const float center = (f.m_fLeft + f.m_fRight) * 0.5f;
        const float half = (f.m_fTop - f.m_fBottom) * aspect * 0.5f;
        f.m_fLeft = center - half;
        f.m_fRight = center + half;
    }
}

bool NiCamera::FitNearAndFarToBound(const NiBound& bound)
{
    const float distance = (bound.GetCenter() - GetWorldLocation()) * GetWorldDirection();
    const float radius = bound.GetRadius();
    if (distance + radius <= 0.0f)
    {
        return false;
    }
    m_kViewFrustum.m_fNear =
        std::max({distance - radius, (distance + radius) / m_fMaxFarNearRatio, m_fMinNearPlaneDist});
    m_kViewFrustum.m_fFar = distance + radius;
    UpdateWorldData();
    UpdateWorldBound();
    return true;
}

bool NiCamera::LookAtWorldPoint(const NiPoint3& target, const NiPoint3& worldUp)
{
    NiPoint3 direction = target - GetWorldLocation();
    if (direction.SqrLength() < 1e-10f)
    {
        return false;
    }
    direction.Unitize();
    // The rotation columns keep the camera's own handedness (right = direction x up, as in the
    // identity orientation); crossing in the other order would mirror the view.
    const NiPoint3 right = NiPoint3::UnitCross(direction, worldUp);
    const NiPoint3 up = NiPoint3::UnitCross(right, direction);
    if (right.SqrLength() < 0.5f || up.SqrLength() < 0.5f)
    {
        return false;
    }
    const NiMatrix3 worldRotate(direction, up, right);
    if (m_pkParent != nullptr)
    {
        m_kLocal.m_Rotate = m_pkParent->GetWorldRotate().Transpose() * worldRotate;
    }
    else
    {
        m_kLocal.m_Rotate = worldRotate;
    }
    UpdateWorldData();
    UpdateWorldBound();
    return true;
}

void NiCamera::ViewPointToRay(float x, float y, NiPoint3& origin, NiPoint3& direction) const
{
    const NiPoint3 view = GetWorldDirection();
    const NiPoint3 up = GetWorldUpVector();
    const NiPoint3 right = GetWorldRightVector();
    if (m_kViewFrustum.m_bOrtho)
    {
        direction = view;
        direction.Unitize();
        origin = GetWorldLocation() + right * x + up * y;
    }
    else
    {
        direction = view + right * x + up * y;
        direction.Unitize();
        origin = GetWorldLocation();
    }
}

bool NiCamera::WindowPointToRay(int32_t x, int32_t y, NiPoint3& origin, NiPoint3& direction,
                                const NiRenderTargetGroup* group) const
{
    if (NiRenderer::GetRenderer() == nullptr || x < 0 || y < 0)
    {
        return false;
    }
    float u = 0.0f;
    float v = 0.0f;
    if (!NiRenderer::MapWindowPointToBufferPoint(static_cast<uint32_t>(x), static_cast<uint32_t>(y), u, v,
                                                 group))
    {
        return false;
    }
    if (u < m_kPort.m_left || u > m_kPort.m_right || v < m_kPort.m_bottom || v > m_kPort.m_top)
    {
        return false;
    }
    const NiFrustum& f = m_kViewFrustum;
    const float viewX =
        (u - m_kPort.m_left) / (m_kPort.m_right - m_kPort.m_left) * (f.m_fRight - f.m_fLeft) + f.m_fLeft;
    const float viewY =
        (v - m_kPort.m_bottom) / (m_kPort.m_top - m_kPort.m_bottom) * (f.m_fTop - f.m_fBottom) + f.m_fBottom;
    ViewPointToRay(viewX, viewY, origin, direction);
    return true;
}

bool NiCamera::WorldPtToScreenPt(const NiPoint3& point, float& x, float& y) const
{
    const float w = RowDot(m_aafWorldToCam[3], point);
    if (w <= 0.00001f)
    {
        x = kBehindEye;
        y = kBehindEye;
        return false;
    }
    const float inverseW = 1.0f / w;
    x = (RowDot(m_aafWorldToCam[0], point) * inverseW * (m_kPort.m_right - m_kPort.m_left) + m_kPort.m_left +
         m_kPort.m_right) *
        0.5f;
    y = (RowDot(m_aafWorldToCam[1], point) * inverseW * (m_kPort.m_top - m_kPort.m_bottom) + m_kPort.m_top +
         m_kPort.m_bottom) *
        0.5f;
    return x >= m_kPort.m_left && x <= m_kPort.m_right && y >= m_kPort.m_bottom && y <= m_kPort.m_top;
}

bool NiCamera::WorldPtToScreenPt3(const NiPoint3& point, float& x, float& y, float& z, float tolerance) const
{
    const float w = RowDot(m_aafWorldToCam[3], point);
    if (w <= std::max(tolerance, 0.0f))
    {
        x = kBehindEye;
        y = kBehindEye;
        z = kBehindEye;
        return false;
    }
    const float inverseW = 1.0f / w;
    x = (RowDot(m_aafWorldToCam[0], point) * inverseW * (m_kPort.m_right - m_kPort.m_left) + m_kPort.m_left +
         m_kPort.m_right) *
        0.5f;
    y = (RowDot(m_aafWorldToCam[1], point) * inverseW * (m_kPort.m_top - m_kPort.m_bottom) + m_kPort.m_top +
         m_kPort.m_bottom) *
        0.5f;
    z = RowDot(m_aafWorldToCam[2], point) * inverseW;
    return x >= m_kPort.m_left && x <= m_kPort.m_right && y >= m_kPort.m_bottom && y <= m_kPort.m_top;
}

void NiCamera::GetScreenSize(const NiBound& bound, float tolerance, float& width, float& height) const
{
    const float distance = (bound.GetCenter() - GetWorldLocation()) * GetWorldDirection();
    if (std::fabs(distance) < tolerance)
    {
        width = kBehindEye;
        height = kBehindEye;
        return;
    }
    float size = 2.0f * bound.GetRadius();
    if (!m_kViewFrustum.m_bOrtho)
    {
        size /= std::fabs(distance);
    }
    width = size / (m_kViewFrustum.m_fRight - m_kViewFrustum.m_fLeft);
    height = size / (m_kViewFrustum.m_fTop - m_kViewFrustum.m_fBottom);
}

void NiCamera::GetScreenBox(const NiBound& bound, NiPoint3& minimum, NiPoint3& maximum) const
{
    const NiPoint3 offset = bound.GetCenter() - GetWorldLocation();
    const float distance = offset * GetWorldDirection();
    const float radius = bound.GetRadius();
    const NiFrustum& f = m_kViewFrustum;
    // x and y: the sphere's extent on the view plane (projected through the centre's depth for a
    // perspective camera) as fractions of the frustum extents, 0 to 1 across the frustum.
    const float scale = (!f.m_bOrtho && distance > 0.0f) ? 1.0f / distance : 1.0f;
    const float viewX = offset * GetWorldRightVector() * scale;
    const float viewY = offset * GetWorldUpVector() * scale;
    const float viewR = radius * scale;
    const float width = f.m_fRight - f.m_fLeft;
    const float height = f.m_fTop - f.m_fBottom;
    minimum.x = (viewX - viewR - f.m_fLeft) / width;
    maximum.x = (viewX + viewR - f.m_fLeft) / width;
    minimum.y = (viewY - viewR - f.m_fBottom) / height;
    maximum.y = (viewY + viewR - f.m_fBottom) / height;
    if (f.m_bOrtho || f.m_fFar == f.m_fNear)
    {
        minimum.z = 0.0f;
        maximum.z = 0.0f;
    }
    else
    {
        minimum.z = (distance - radius - f.m_fNear) / (f.m_fFar - f.m_fNear);
        maximum.z = (distance + radius - f.m_fNear) / (f.m_fFar - f.m_fNear);
    }
}

void NiCamera::UpdateWorldData()
{
    NiAVObject::UpdateWorldData();
    UpdateWorldToCameraMatrix();
}

void NiCamera::UpdateWorldBound()
{
    const NiBound previous = m_kWorldBound;
    m_kWorldBound.SetCenter(m_kWorld.m_Translate);
    NotifyBoundChanged(previous);
}

void NiCamera::UpdateWorldToCameraMatrix()
{
    const NiPoint3 d = GetWorldDirection();
    const NiPoint3 u = GetWorldUpVector();
    const NiPoint3 r = GetWorldRightVector();
    const NiPoint3& eye = m_kWorld.m_Translate;
    const NiFrustum& f = m_kViewFrustum;
    const float dRow[4] = {d.x, d.y, d.z, -(d * eye)};
    const float uRow[4] = {u.x, u.y, u.z, -(u * eye)};
    const float rRow[4] = {r.x, r.y, r.z, -(r * eye)};

    const float rightLeft = f.m_fRight != f.m_fLeft ? 1.0f / (f.m_fRight - f.m_fLeft) : 0.0f;
    const float topBottom = f.m_fTop != f.m_fBottom ? 1.0f / (f.m_fTop - f.m_fBottom) : 0.0f;
    const float farNear = f.m_fFar != f.m_fNear ? 1.0f / (f.m_fFar - f.m_fNear) : 0.0f;
    const float xOffset = (f.m_fRight + f.m_fLeft) * rightLeft;
    const float yOffset = (f.m_fTop + f.m_fBottom) * topBottom;

    for (int i = 0; i < 4; ++i)
    {
        if (f.m_bOrtho)
        {
            m_aafWorldToCam[0][i] = 2.0f * rightLeft * rRow[i];
            m_aafWorldToCam[1][i] = 2.0f * topBottom * uRow[i];
            m_aafWorldToCam[2][i] = farNear * dRow[i];
            m_aafWorldToCam[3][i] = 0.0f;
        }
        else
        {
            m_aafWorldToCam[0][i] = 2.0f * rightLeft * rRow[i] - xOffset * dRow[i];
            m_aafWorldToCam[1][i] = 2.0f * topBottom * uRow[i] - yOffset * dRow[i];
            m_aafWorldToCam[2][i] = f.m_fFar * farNear * dRow[i];
            m_aafWorldToCam[3][i] = dRow[i];
        }
    }
    if (f.m_bOrtho)
    {
        m_aafWorldToCam[0][3] -= xOffset;
        m_aafWorldToCam[1][3] -= yOffset;
        m_aafWorldToCam[2][3] -= f.m_fNear * farNear;
        m_aafWorldToCam[3][3] = 1.0f;
    }
    else
    {
        m_aafWorldToCam[2][3] -= f.m_fNear * f.m_fFar * farNear;
    }
}

NiObject* NiCamera::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiCamera;
    CopyMembers(clone, cloning);
    return clone;
}

void NiCamera::CopyMembers(NiCamera* dest, NiCloningProcess& cloning)
{
    NiAVObject::CopyMembers(dest, cloning);
    std::copy(&m_aafWorldToCam[0][0], &m_aafWorldToCam[0][0] + 16, &dest->m_aafWorldToCam[0][0]);
    dest->m_kWorld.m_Translate = m_kWorld.m_Translate;
    dest->m_kViewFrustum = m_kViewFrustum;
    dest->m_kPort = m_kPort;
    dest->m_fLODAdjust = m_fLODAdjust;
    dest->m_fMinNearPlaneDist = m_fMinNearPlaneDist;
    dest->m_fMaxFarNearRatio = m_fMaxFarNearRatio;
}

bool NiCamera::IsEqual(NiObject* object)
{
    if (!NiAVObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiCamera*>(object);
    const NiFrustum& a = m_kViewFrustum;
    const NiFrustum& b = other->m_kViewFrustum;
    return a.m_fLeft == b.m_fLeft && a.m_fRight == b.m_fRight && a.m_fTop == b.m_fTop &&
           a.m_fBottom == b.m_fBottom && a.m_fNear == b.m_fNear && a.m_fFar == b.m_fFar &&
           m_kPort == other->m_kPort && m_fLODAdjust == other->m_fLODAdjust;
}

void NiCamera::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAVObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiCamera"));
    const NiFrustum& f = m_kViewFrustum;
    NiAddViewerString(strings, FormatViewerLine("%s = (N=%g,F=%g,L=%g,R=%g,T=%g,B=%g,O=%u)", "m_kViewFrustum",
                                                f.m_fNear, f.m_fFar, f.m_fLeft, f.m_fRight, f.m_fTop,
                                                f.m_fBottom, f.m_bOrtho ? 1u : 0u));
    NiAddViewerString(strings, FormatViewerLine("%s = (L=%g,R=%g,T=%g,B=%g)", "m_kPort", m_kPort.m_left,
                                                m_kPort.m_right, m_kPort.m_top, m_kPort.m_bottom));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldDir", GetWorldDirection()));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldUp", GetWorldUpVector()));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldRight", GetWorldRightVector()));
    NiAddViewerString(strings, NiGetViewerString("m_fMinNearPlaneDist", m_fMinNearPlaneDist));
    NiAddViewerString(strings, NiGetViewerString("m_fMaxFarNearRatio", m_fMaxFarNearRatio));
}

void NiCamera::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    uint16_t unused = 0;
    stream.Read(unused);
    NiFrustum& f = m_kViewFrustum;
    stream.Read(f.m_fLeft);
    stream.Read(f.m_fRight);
    stream.Read(f.m_fTop);
    stream.Read(f.m_fBottom);
    stream.Read(f.m_fNear);
    stream.Read(f.m_fFar);
    uint8_t ortho = 0;
    stream.Read(ortho);
    f.m_bOrtho = ortho != 0;
    stream.Read(m_kPort.m_left);
    stream.Read(m_kPort.m_right);
    stream.Read(m_kPort.m_top);
    stream.Read(m_kPort.m_bottom);
    stream.Read(m_fLODAdjust);
    // One link and two link lists of an older scene layout: read so that links stay aligned, not kept.
    stream.ReadLinkID();
    stream.ReadMultipleLinkIDs();
    stream.ReadMultipleLinkIDs();
}

void NiCamera::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    stream.GetObjectFromLinkID();
    for (int list = 0; list < 2; ++list)
    {
        const uint32_t count = stream.GetNumberOfLinkIDs();
        for (uint32_t i = 0; i < count; ++i)
        {
            stream.GetObjectFromLinkID();
        }
    }
}

void NiCamera::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    stream.Write(static_cast<uint16_t>(0));
    const NiFrustum& f = m_kViewFrustum;
    stream.Write(f.m_fLeft);
    stream.Write(f.m_fRight);
    stream.Write(f.m_fTop);
    stream.Write(f.m_fBottom);
    stream.Write(f.m_fNear);
    stream.Write(f.m_fFar);
    stream.Write(static_cast<uint8_t>(f.m_bOrtho ? 1 : 0));
    stream.Write(m_kPort.m_left);
    stream.Write(m_kPort.m_right);
    stream.Write(m_kPort.m_top);
    stream.Write(m_kPort.m_bottom);
    stream.Write(m_fLODAdjust);
    stream.Write(static_cast<uint32_t>(0xFFFFFFFFu));
    stream.Write(static_cast<uint32_t>(0));
    stream.Write(static_cast<uint32_t>(0));
}
