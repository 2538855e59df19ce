// Matrix arithmetic, rotations, Euler-angle conversions and the symmetric eigen-solver.
#include "engine/core/math/NiMatrix3.h"

#include "engine/core/math/NiMath.h"

#include <cmath>
#include <initializer_list>
#include <utility>

const NiMatrix3 NiMatrix3::ZERO = []
{
    NiMatrix3 m;
    m.MakeZero();
    return m;
}();

const NiMatrix3 NiMatrix3::IDENTITY = []
{
    NiMatrix3 m;
    m.MakeIdentity();
    return m;
}();

void NiMatrix3::MakeZero()
{
    MakeDiagonal(0.0f, 0.0f, 0.0f);
}

void NiMatrix3::MakeIdentity()
{
    MakeDiagonal(1.0f, 1.0f, 1.0f);
}

void NiMatrix3::MakeDiagonal(float d0, float d1, float d2)
{
    *this = NiMatrix3();
    m_pEntry[0][0] = d0;
    m_pEntry[1][1] = d1;
    m_pEntry[2][2] = d2;
}

void NiMatrix3::MakeXRotation(float angle)
{
    float s, c;
    NiSinCos(angle, s, c);
    *this = NiMatrix3({1, 0, 0}, {0, c, -s}, {0, s, c});
}

void NiMatrix3::MakeYRotation(float angle)
{
    float s, c;
    NiSinCos(angle, s, c);
    *this = NiMatrix3({c, 0, s}, {0, 1, 0}, {-s, 0, c});
}

void NiMatrix3::MakeZRotation(float angle)
{
    float s, c;
    NiSinCos(angle, s, c);
    *this = NiMatrix3({c, -s, 0}, {s, c, 0}, {0, 0, 1});
}

void NiMatrix3::MakeRotation(float angle, const NiPoint3& axis)
{
    float s, c;
    NiSinCos(angle, s, c);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    float(&m)[3][3] = m_pEntry;
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y + s * z;
    m[0][2] = t * x * z - s * y;
    m[1][0] = t * x * y - s * z;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z + s * x;
    m[2][0] = t * x * z + s * y;
    m[2][1] = t * y * z - s * x;
    m[2][2] = t * z * z + c;
}

void NiMatrix3::SetCols(const NiPoint3& col0, const NiPoint3& col1, const NiPoint3& col2)
{
    SetCol(0, col0);
    SetCol(1, col1);
    SetCol(2, col2);
}

void NiMatrix3::SetCol(unsigned int col, float x, float y, float z)
{
    m_pEntry[0][col] = x;
    m_pEntry[1][col] = y;
    m_pEntry[2][col] = z;
}

NiPoint3 NiMatrix3::GetCol(unsigned int col) const
{
    return {m_pEntry[0][col], m_pEntry[1][col], m_pEntry[2][col]};
}

NiPoint3 NiMatrix3::GetRow(unsigned int row) const
{
    return {m_pEntry[row][0], m_pEntry[row][1], m_pEntry[row][2]};
}

bool NiMatrix3::operator==(const NiMatrix3& m) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_pEntry[r][c] != m.m_pEntry[r][c])
                return false;
    return true;
}

NiMatrix3 NiMatrix3::operator+(const NiMatrix3& m) const
{
    NiMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_pEntry[r][c] = m_pEntry[r][c] + m.m_pEntry[r][c];
    return result;
}

NiMatrix3 NiMatrix3::operator-(const NiMatrix3& m) const
{
    NiMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_pEntry[r][c] = m_pEntry[r][c] - m.m_pEntry[r][c];
    return result;
}

NiMatrix3 NiMatrix3::operator*(const NiMatrix3& m) const
{
    NiMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_pEntry[r][c] = m_pEntry[r][0] * m.m_pEntry[0][c] + m_pEntry[r][1] * m.m_pEntry[1][c] +
                                    m_pEntry[r][2] * m.m_pEntry[2][c];
    return result;
}

NiMatrix3 NiMatrix3::operator*(float s) const
{
    NiMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_pEntry[r][c] = m_pEntry[r][c] * s;
    return result;
}

NiPoint3 NiMatrix3::operator*(const NiPoint3& p) const
{
    return {m_pEntry[0][0] * p.x + m_pEntry[0][1] * p.y + m_pEntry[0][2] * p.z,
            m_pEntry[1][0] * p.x + m_pEntry[1][1] * p.y + m_pEntry[1][2] * p.z,
            m_pEntry[2][0] * p.x + m_pEntry[2][1] * p.y + m_pEntry[2][2] * p.z};
}

NiPoint3 operator*(const NiPoint3& p, const NiMatrix3& m)
{
    return {p.x * m.m_pEntry[0][0] + p.y * m.m_pEntry[1][0] + p.z * m.m_pEntry[2][0],
            p.x * m.m_pEntry[0][1] + p.y * m.m_pEntry[1][1] + p.z * m.m_pEntry[2][1],
            p.x * m.m_pEntry[0][2] + p.y * m.m_pEntry[1][2] + p.z * m.m_pEntry[2][2]};
}

NiMatrix3 NiMatrix3::TransposeTimes(const NiMatrix3& m) const
{
    return Transpose() * m;
}

NiMatrix3 NiMatrix3::SimilarityProduct(const NiMatrix3& m) const
{
    return *this * m * Transpose();
}

NiMatrix3 NiMatrix3::Transpose() const
{
    NiMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m_pEntry[r][c] = m_pEntry[c][r];
    return result;
}

bool NiMatrix3::Inverse(NiMatrix3& out) const
{
    const float(&m)[3][3] = m_pEntry;
    float(&a)[3][3] = out.m_pEntry;
    a[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    a[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    a[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    a[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    a[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    a[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    a[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    a[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    a[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];

    const float determinant = m[0][0] * a[0][0] + m[0][1] * a[1][0] + m[0][2] * a[2][0];
    if (std::fabs(determinant) <= 1e-6f)
        return false;

    const float inverse = 1.0f / determinant;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] *= inverse;
    return true;
}

NiMatrix3 NiMatrix3::Inverse() const
{
    NiMatrix3 result;
    if (!Inverse(result))
        return ZERO;
    return result;
}

bool NiMatrix3::Reorthogonalize()
{
    NiPoint3 col0 = GetCol(0);
    float length = col0.Length();
    if (length < 1e-5f)
        return false;
    col0 = col0 / length;
    SetCol(0, col0);

    NiPoint3 col1 = GetCol(1);
    col1 -= col0 * (col0 * col1);
    length = col1.Length();
    if (length < 1e-5f)
        return false;
    col1 = col1 / length;
    SetCol(1, col1);

    NiPoint3 col2 = GetCol(2);
    col2 -= col0 * (col0 * col2);
    col2 -= col1 * (col1 * col2);
    length = col2.Length();
    if (length < 1e-5f)
        return false;
    SetCol(2, col2 / length);
    return true;
}

void NiMatrix3::ExtractAngleAndAxis(float& angle, NiPoint3& axis) const
{
    const float(&m)[3][3] = m_pEntry;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    angle = NiACos(0.5f * (trace - 1.0f));

    axis = NiPoint3(m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]);
    const float length = axis.Length();
    if (length > 1e-6f)
    {
        axis = axis / length;
        return;
    }

    if (angle > 1.0f)
    {
        // A half turn: the axis is the column of M + I, found up to signs.
        const float x = std::sqrt(0.5f * (m[0][0] + 1.0f));
        const float y = std::sqrt(0.5f * (m[1][1] + 1.0f));
        const float z = std::sqrt(0.5f * (m[2][2] + 1.0f));
        for (const NiPoint3& candidate : {NiPoint3(x, y, z), NiPoint3(x, y, -z)})
        {
            if ((*this * candidate - candidate).SqrLength() < 1e-6f)
            {
                axis = candidate;
                return;
            }
        }
        axis = NiPoint3(x, -y, -z);
        return;
    }
    axis = NiPoint3::UNIT_X;
}

namespace
{
NiMatrix3 Rotation(char which, float angle)
{
    NiMatrix3 m;
    if (which == 'X')
        m.MakeXRotation(angle);
    else if (which == 'Y')
        m.MakeYRotation(angle);
    else
        m.MakeZRotation(angle);
    return m;
}

NiMatrix3 EulerProduct(const char* order, float a, float b, float c)
{
    return Rotation(order[0], a) * Rotation(order[1], b) * Rotation(order[2], c);
}

// One Euler order: the element holding +-sin(b), and the element pairs (sine, cosine) of the
// first and third angles and of the first angle at gimbal lock, with their signs.
struct EulerLayout
{
    int sinB[2];
    float sinBSign;
    int firstSin[2], firstCos[2];
    float firstSinSign;
    int thirdSin[2], thirdCos[2];
    float thirdSinSign;
    int lockSin[2], lockCos[2];
    float lockSinSign;
};

bool ToEuler(const float (&m)[3][3], const EulerLayout& l, float& a, float& b, float& c)
{
    b = NiASin(l.sinBSign * m[l.sinB[0]][l.sinB[1]]);
    if (b < NI_HALF_PI && b > -NI_HALF_PI)
    {
        a = std::atan2(l.firstSinSign * m[l.firstSin[0]][l.firstSin[1]], m[l.firstCos[0]][l.firstCos[1]]);
        c = std::atan2(l.thirdSinSign * m[l.thirdSin[0]][l.thirdSin[1]], m[l.thirdCos[0]][l.thirdCos[1]]);
        return true;
    }
    a = std::atan2(l.lockSinSign * m[l.lockSin[0]][l.lockSin[1]], m[l.lockCos[0]][l.lockCos[1]]);
    c = 0.0f;
    return false;
}

constexpr EulerLayout kXYZ = {{0, 2}, -1, {1, 2}, {2, 2}, 1, {0, 1}, {0, 0}, 1, {2, 1}, {1, 1}, -1};
constexpr EulerLayout kXZY = {{0, 1}, 1, {2, 1}, {1, 1}, -1, {0, 2}, {0, 0}, -1, {1, 2}, {2, 2}, 1};
constexpr EulerLayout kYXZ = {{1, 2}, 1, {0, 2}, {2, 2}, -1, {1, 0}, {1, 1}, -1, {2, 0}, {0, 0}, 1};
constexpr EulerLayout kYZX = {{1, 0}, -1, {2, 0}, {0, 0}, 1, {1, 2}, {1, 1}, 1, {0, 2}, {2, 2}, -1};
constexpr EulerLayout kZXY = {{2, 1}, -1, {0, 1}, {1, 1}, 1, {2, 0}, {2, 2}, 1, {1, 0}, {0, 0}, -1};
constexpr EulerLayout kZYX = {{2, 0}, 1, {1, 0}, {0, 0}, -1, {2, 1}, {2, 2}, -1, {0, 1}, {1, 1}, 1};
} // namespace

void NiMatrix3::FromEulerAnglesXYZ(float a, float b, float c)
{
    *this = EulerProduct("XYZ", a, b, c);
}
void NiMatrix3::FromEulerAnglesXZY(float a, float b, float c)
{
    *this = EulerProduct("XZY", a, b, c);
}
void NiMatrix3::FromEulerAnglesYXZ(float a, float b, float c)
{
    *this = EulerProduct("YXZ", a, b, c);
}
void NiMatrix3::FromEulerAnglesYZX(float a, float b, float c)
{
    *this = EulerProduct("YZX", a, b, c);
}
void NiMatrix3::FromEulerAnglesZXY(float a, float b, float c)
{
    *this = EulerProduct("ZXY", a, b, c);
}
void NiMatrix3::FromEulerAnglesZYX(float a, float b, float c)
{
    *this = EulerProduct("ZYX", a, b, c);
}

bool NiMatrix3::ToEulerAnglesXYZ(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kXYZ, a, b, c);
}
bool NiMatrix3::ToEulerAnglesXZY(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kXZY, a, b, c);
}
bool NiMatrix3::ToEulerAnglesYXZ(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kYXZ, a, b, c);
}
bool NiMatrix3::ToEulerAnglesYZX(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kYZX, a, b, c);
}
bool NiMatrix3::ToEulerAnglesZXY(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kZXY, a, b, c);
}
bool NiMatrix3::ToEulerAnglesZYX(float& a, float& b, float& c) const
{
    return ToEuler(m_pEntry, kZYX, a, b, c);
}

void NiMatrix3::EigenSolveSymmetric(float values[3], NiMatrix3& vectors) const
{
    // Householder reduction to tridiagonal form.
    float diag[3];
    float subd[3];
    NiMatrix3 rot;
    const float(&m)[3][3] = m_pEntry;
    float m01 = m[0][1], m02 = m[0][2];
    const float m00 = m[0][0], m11 = m[1][1], m12 = m[1][2], m22 = m[2][2];
    diag[0] = m00;
    subd[2] = 0.0f;
    bool reflected = false;
    if (std::fabs(m02) >= 1e-8f)
    {
        const float length = std::sqrt(m01 * m01 + m02 * m02);
        const float inverse = 1.0f / length;
        m01 *= inverse;
        m02 *= inverse;
        const float q = 2.0f * m01 * m12 + m02 * (m22 - m11);
        diag[1] = m11 + m02 * q;
        diag[2] = m22 - m02 * q;
        subd[0] = length;
        subd[1] = m12 - m01 * q;
        rot = NiMatrix3({1, 0, 0}, {0, m01, m02}, {0, m02, -m01});
        reflected = true;
    }
    else
    {
        diag[1] = m11;
        diag[2] = m22;
        subd[0] = m01;
        subd[1] = m12;
        rot.MakeIdentity();
    }

    // Implicit QL with shifts.
    float(&r)[3][3] = rot.m_pEntry;
    for (int i0 = 0; i0 < 3; ++i0)
    {
        for (int iteration = 0; iteration < 32; ++iteration)
        {
            int i1 = i0;
            for (; i1 <= 1; ++i1)
            {
                const float sum = std::fabs(diag[i1]) + std::fabs(diag[i1 + 1]);
                if (std::fabs(subd[i1]) + sum == sum)
                    break;
            }
            if (i1 == i0)
                break;

            float t0 = (diag[i0 + 1] - diag[i0]) / (2.0f * subd[i0]);
            float t1 = std::sqrt(t0 * t0 + 1.0f);
            t0 = diag[i1] - diag[i0] + subd[i0] / (t0 < 0.0f ? t0 - t1 : t0 + t1);
            float sine = 1.0f, cosine = 1.0f, t2 = 0.0f;
            for (int i2 = i1 - 1; i2 >= i0; --i2)
            {
                const float t3 = sine * subd[i2];
                const float t4 = cosine * subd[i2];
                if (std::fabs(t3) >= std::fabs(t0))
                {
                    cosine = t0 / t3;
                    t1 = std::sqrt(cosine * cosine + 1.0f);
                    subd[i2 + 1] = t3 * t1;
                    sine = 1.0f / t1;
                    cosine *= sine;
                }
                else
                {
                    sine = t3 / t0;
                    t1 = std::sqrt(sine * sine + 1.0f);
                    subd[i2 + 1] = t0 * t1;
                    cosine = 1.0f / t1;
                    sine *= cosine;
                }
                t0 = diag[i2 + 1] - t2;
                t1 = (diag[i2] - t0) * sine + 2.0f * t4 * cosine;
                t2 = sine * t1;
                diag[i2 + 1] = t0 + t2;
                t0 = cosine * t1 - t4;
                for (int row = 0; row < 3; ++row)
                {
                    const float t = r[row][i2 + 1];
                    r[row][i2 + 1] = sine * r[row][i2] + cosine * t;
                    r[row][i2] = cosine * r[row][i2] - sine * t;
                }
            }
            diag[i0] -= t2;
            subd[i0] = t0;
            subd[i1] = 0.0f;
        }
    }

    for (int i = 0; i < 3; ++i)
        values[i] = diag[i];
    vectors = rot.Transpose();
    if (reflected)
        for (int c = 0; c < 3; ++c)
            vectors.m_pEntry[2][c] = -vectors.m_pEntry[2][c];
}

void NiMatrix3::Snap()
{
    for (auto& row : m_pEntry)
        for (float& e : row)
            if (e != 0.0f && std::fabs(e) <= 1e-8f)
                e = 0.0f;
}

void NiMatrix3::TransformVertices(unsigned int count, const NiPoint3* in, NiPoint3* out) const
{
    for (unsigned int i = 0; i < count; ++i)
        out[i] = *this * in[i];
}

void NiMatrix3::TransformVerticesAndNormals(const NiPoint3& translation, unsigned int count,
                                            const NiPoint3* positionsIn, NiPoint3* positionsOut,
                                            const NiPoint3* normalsIn, NiPoint3* normalsOut) const
{
    for (unsigned int i = 0; i < count; ++i)
    {
        positionsOut[i] = *this * positionsIn[i] + translation;
        normalsOut[i] = normalsIn[i] * *this;
    }
}
