// A camera's view volume: left, right, top and bottom extents at unit distance (or in world
// units for an orthographic camera), near and far distances, and the depth range handed to the
// renderer's viewport.
#pragma once

class NiFrustum
{
public:
    NiFrustum() = default;
    NiFrustum(float left, float right, float top, float bottom, float nearDistance, float farDistance,
              bool ortho = false, float minDepth = 0.0f, float maxDepth = 1.0f)
        : m_fLeft(left), m_fRight(right), m_fTop(top), m_fBottom(bottom), m_fNear(nearDistance),
          m_fFar(farDistance), m_bOrtho(ortho), m_fMinDepth(minDepth), m_fMaxDepth(maxDepth)
    {
    }
    explicit NiFrustum(bool ortho, float minDepth = 0.0f, float maxDepth = 1.0f)
        : m_bOrtho(ortho), m_fMinDepth(minDepth), m_fMaxDepth(maxDepth)
    {
    }

    bool operator==(const NiFrustum& f) const
    {
        return m_fLeft == f.m_fLeft && m_fRight == f.m_fRight && m_fTop == f.m_fTop &&
               m_fBottom == f.m_fBottom && m_fNear == f.m_fNear && m_fFar == f.m_fFar &&
               m_bOrtho == f.m_bOrtho;
    }

    float m_fLeft = -0.5f;
    float m_fRight = 0.5f;
    float m_fTop = 0.5f;
    float m_fBottom = -0.5f;
    float m_fNear = 1.0f;
    float m_fFar = 2.0f;
    bool m_bOrtho = false;
    float m_fMinDepth = 0.0f;
    float m_fMaxDepth = 1.0f;
};
