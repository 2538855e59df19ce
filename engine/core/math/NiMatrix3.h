// The engine's 3x3 float matrix, row-major, applied to column vectors (M*v). Elementary
// rotations follow the engine's convention: X(a) has rows (1,0,0), (0,cos,sin), (0,-sin,cos).
#pragma once

class NiStream;

#include "engine/core/math/NiPoint3.h"

class NiMatrix3
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream);
    NiMatrix3() = default;
    NiMatrix3(const NiPoint3& col0, const NiPoint3& col1, const NiPoint3& col2) { SetCols(col0, col1, col2); }

    void MakeZero();
    void MakeIdentity();
    void MakeDiagonal(float d0, float d1, float d2);
    void MakeXRotation(float angle);
    void MakeYRotation(float angle);
    void MakeZRotation(float angle);
    // Rotation by `angle` about the unit `axis`.
    void MakeRotation(float angle, const NiPoint3& axis);

    void SetCols(const NiPoint3& col0, const NiPoint3& col1, const NiPoint3& col2);
    void SetCol(unsigned int col, float x, float y, float z);
    void SetCol(unsigned int col, const NiPoint3& p) { SetCol(col, p.x, p.y, p.z); }
    NiPoint3 GetCol(unsigned int col) const;
    NiPoint3 GetRow(unsigned int row) const;
    void SetEntry(unsigned int row, unsigned int col, float value) { m_pEntry[row][col] = value; }
    float GetEntry(unsigned int row, unsigned int col) const { return m_pEntry[row][col]; }

    bool operator==(const NiMatrix3& m) const;
    bool operator!=(const NiMatrix3& m) const { return !(*this == m); }
    NiMatrix3 operator+(const NiMatrix3& m) const;
    NiMatrix3 operator-(const NiMatrix3& m) const;
    NiMatrix3 operator*(const NiMatrix3& m) const;
    NiMatrix3 operator*(float s) const;
    NiPoint3 operator*(const NiPoint3& p) const;

    NiMatrix3 TransposeTimes(const NiMatrix3& m) const;    // this^T * m
    NiMatrix3 SimilarityProduct(const NiMatrix3& m) const; // this * m * this^T
    NiMatrix3 Transpose() const;
    // Adjugate over determinant; false (the out matrix holding the undivided adjugate) when
    // the determinant's magnitude is at or below 1e-6.
    bool Inverse(NiMatrix3& out) const;
    NiMatrix3 Inverse() const; // the zero matrix when singular
    bool Reorthogonalize();
    void ExtractAngleAndAxis(float& angle, NiPoint3& axis) const;

    void FromEulerAnglesXYZ(float a, float b, float c);
    void FromEulerAnglesXZY(float a, float b, float c);
    void FromEulerAnglesYXZ(float a, float b, float c);
    void FromEulerAnglesYZX(float a, float b, float c);
    void FromEulerAnglesZXY(float a, float b, float c);
    void FromEulerAnglesZYX(float a, float b, float c);
    // False at gimbal lock, where the third angle is 0 and the first takes the whole rest.
    bool ToEulerAnglesXYZ(float& a, float& b, float& c) const;
    bool ToEulerAnglesXZY(float& a, float& b, float& c) const;
    bool ToEulerAnglesYXZ(float& a, float& b, float& c) const;
    bool ToEulerAnglesYZX(float& a, float& b, float& c) const;
    bool ToEulerAnglesZXY(float& a, float& b, float& c) const;
    bool ToEulerAnglesZYX(float& a, float& b, float& c) const;

    // For a symmetric matrix: eigenvector i is row i of `vectors`, a proper rotation.
    void EigenSolveSymmetric(float values[3], NiMatrix3& vectors) const;

    // Elements of magnitude at most 1e-8 (and not zero) become exactly 0.
    void Snap();

    void TransformVertices(unsigned int count, const NiPoint3* in, NiPoint3* out) const;
    void TransformVerticesAndNormals(const NiPoint3& translation, unsigned int count,
                                     const NiPoint3* positionsIn, NiPoint3* positionsOut,
                                     const NiPoint3* normalsIn, NiPoint3* normalsOut) const;

    static const NiMatrix3 ZERO;
    static const NiMatrix3 IDENTITY;

    float m_pEntry[3][3] = {};
};

// v^T * M: the transpose applied to v.
NiPoint3 operator*(const NiPoint3& p, const NiMatrix3& m);
