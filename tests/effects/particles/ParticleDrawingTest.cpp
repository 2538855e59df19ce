// The quads of a billboard pool rebuilt from its records before drawing, seen by a fixed camera:
// point, turned and axial quads, clamped colours, nothing rebuilt without live particles, and the
// cel animation's texture coordinates.
#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/ParticleTriShape.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace particledrawing
{
// Looking down the z axis from above, its up along +y and its right along +x.
const NiPoint3 kView(0.0f, 0.0f, -1.0f);
const NiPoint3 kUp(0.0f, 1.0f, 0.0f);
const NiPoint3 kRight(1.0f, 0.0f, 0.0f);
const NiPoint3 kEye(0.0f, 0.0f, 50.0f);

void ExpectNear(const NiPoint3& actual, const NiPoint3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class ParticleDrawingTest : public ::testing::Test
{
protected:
    ParticleDrawingTest()
    {
        NiInit(nullptr);
        m_camera = new NiCamera;
        m_camera->SetRotate(NiMatrix3(kView, kUp, kRight));
        m_camera->SetTranslate(kEye);
        m_camera->Update(0.0f);
        SetEffectsCamera(m_camera);
    }
    ~ParticleDrawingTest() override
    {
        SetEffectsCamera(nullptr);
        m_shape = nullptr;
        m_celShape = nullptr;
        m_camera = nullptr;
    }

    // A pool of the type and flags drawn by a shape of its own.
    ParticlePoolRecord& MakePool(int32_t type, uint32_t flags, uint16_t capacity = 4)
    {
        m_set.AddPool(capacity, type, flags);
        m_shape = new ParticleTriShape;
        m_shape->Initialize(capacity);
        m_shape->SetParticleSet(&m_set, 0);
        return m_set.EditPool(0);
    }
    void Live(uint16_t count)
    {
        m_set.EditPool(0).liveCount = count;
        m_shape->SetCount(count);
    }
    const NiPoint3* Quad(uint32_t i) const { return m_shape->GetModelData()->GetVertices() + 4 * i; }
    const NiPoint2* Coordinates(uint32_t i) const
    {
        return m_shape->GetModelData()->GetTextureSet(0) + 4 * i;
    }

    // One particle of the age in a pool of square cels animated at 8 a second, drawn; its quad's
    // texture coordinates.
    const NiPoint2* DrawCel(ParticleSet& set, bool loops, uint16_t cels, uint8_t columns, float size,
                            float age)
    {
        set.AddPool(1, kParticleTypePoint, kSequenceCelAnimation | (loops ? kSequenceCelAnimationLoops : 0u));
        ParticlePoolRecord& pool = set.EditPool(0);
        pool.celSetup.celCount = cels;
        pool.celSetup.columns = columns;
        pool.celSetup.celWidth = size;
        pool.celSetup.celHeight = size;
        pool.celSetup.framesPerSecond = 8.0f;
        pool.scales[0] = 1.0f;
        pool.ages[0] = age;
        pool.liveCount = 1;
        m_celShape = new ParticleTriShape;
        m_celShape->Initialize(1);
        m_celShape->SetParticleSet(&set, 0);
        m_celShape->SetCount(1);
        m_celShape->UpdateGeometry();
        return m_celShape->GetModelData()->GetTextureSet(0);
    }

    NiPointer<NiCamera> m_camera;
    NiPointer<ParticleTriShape> m_celShape;
    ParticleSet m_set;
    NiPointer<ParticleTriShape> m_shape;
};

TEST_F(ParticleDrawingTest, PointQuadsFaceTheCameraAtHalfTheirScale)
{
    struct PointCase
    {
        NiPoint3 position;
        float scale;
    };
    const PointCase cases[] = {
        {{1.0f, 2.0f, 3.0f}, 2.0f}, {{-4.0f, 0.5f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 0.0f}, 0.0f}};
    ParticlePoolRecord& pool = MakePool(kParticleTypePoint, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        pool.positions[i] = cases[i].position;
        pool.scales[i] = cases[i].scale;
    }
    Live(3);
    m_shape->UpdateGeometry();
    for (uint32_t i = 0; i < 3; ++i)
    {
        const NiPoint3 r = kRight * (cases[i].scale * 0.5f);
        const NiPoint3 u = kUp * (cases[i].scale * 0.5f);
        const NiPoint3& p = cases[i].position;
        ExpectNear(Quad(i)[0], p - r - u, "bottom left");
        ExpectNear(Quad(i)[1], p - r + u, "top left");
        ExpectNear(Quad(i)[2], p + r + u, "top right");
        ExpectNear(Quad(i)[3], p + r - u, "bottom right");
    }
    EXPECT_EQ(m_shape->GetModelData()->GetActiveVertexCount(), 12);
}

// A particle turned by a about y turns its quad by a about the view direction, right-handed about
// the direction the camera looks in (clockwise on screen for a > 0): the quad's right becomes
// r cos a + (view x r) sin a, its up u cos a + (view x u) sin a, in the camera's plane.
TEST_F(ParticleDrawingTest, TurnedPointQuadsTurnAboutTheViewAxisByTheirAngle)
{
    ParticlePoolRecord& pool = MakePool(kParticleTypePoint, kSequenceRotation);
    ASSERT_TRUE(pool.HasRotations());
    const NiPoint3 p(2.0f, -1.0f, 0.0f);
    for (const float a : {0.5f * 3.14159265f, -0.5f * 3.14159265f, 3.14159265f / 6.0f})
    {
        SCOPED_TRACE(a);
        pool.positions[0] = p;
        pool.scales[0] = 2.0f;
        pool.rotations[0] = NiPoint3(0.0f, a, 0.0f);
        Live(1);
        m_shape->UpdateGeometry();
        const NiPoint3 right = (Quad(0)[2] - Quad(0)[1]) * 0.5f;
        const NiPoint3 up = (Quad(0)[1] - Quad(0)[0]) * 0.5f;
        ExpectNear(right, kRight * std::cos(a) + kView.Cross(kRight) * std::sin(a), "right");
        ExpectNear(up, kUp * std::cos(a) + kView.Cross(kUp) * std::sin(a), "up");
        ExpectNear((Quad(0)[0] + Quad(0)[2]) * 0.5f, p, "centre");
    }
    // A quarter turn, spelled out: the right points down the screen, the up to the right.
    pool.rotations[0] = NiPoint3(0.0f, 0.5f * 3.14159265f, 0.0f);
    m_shape->UpdateGeometry();
    ExpectNear((Quad(0)[2] - Quad(0)[1]) * 0.5f, kUp * -1.0f, "quarter-turn right");
    ExpectNear((Quad(0)[1] - Quad(0)[0]) * 0.5f, kRight, "quarter-turn up");

    // The same turn multiplied in on the camera's side (camera x turn) reads the view direction,
    // a world axis, as one in the camera's own frame, and stands this quad on its edge: its up
    // along the view.
    const float theta = -0.5f * 3.14159265f;
    const float c = std::cos(theta);
    const float n = std::sin(theta);
    const float x = kView.x;
    const float y = kView.y;
    const float z = kView.z;
    const NiMatrix3 turn(NiPoint3(c + x * x * (1 - c), x * y * (1 - c) - z * n, x * z * (1 - c) + y * n),
                         NiPoint3(x * y * (1 - c) + z * n, c + y * y * (1 - c), y * z * (1 - c) - x * n),
                         NiPoint3(x * z * (1 - c) - y * n, y * z * (1 - c) + x * n, c + z * z * (1 - c)));
    const NiMatrix3 afterCamera = NiMatrix3(kView, kUp, kRight) * turn;
    EXPECT_NEAR(std::fabs(afterCamera.GetCol(1).Dot(kView)), 1.0f, 1e-4f);
    EXPECT_NEAR((Quad(0)[1] - Quad(0)[0]).Dot(kView), 0.0f, 1e-4f) << "the drawn quad faces the camera";
}

TEST_F(ParticleDrawingTest, AxialQuadsStretchAlongTheMotionAndKeepTheLastQuadWithoutASide)
{
    ParticlePoolRecord& pool = MakePool(kParticleTypeAxial, 0);
    const NiPoint3 p(0.0f, 0.0f, 0.0f);
    pool.positions[0] = p;
    pool.scales[0] = 1.0f;
    pool.sizes[0] = 3.0f;
    pool.velocities[0] = NiPoint3(5.0f, 0.0f, 0.0f);
    // Still, and moving straight at the camera: neither has a quad of its own.
    pool.positions[1] = NiPoint3(7.0f, 7.0f, 0.0f);
    pool.scales[1] = 1.0f;
    pool.positions[2] = NiPoint3(0.0f, 0.0f, 0.0f);
    pool.scales[2] = 1.0f;
    pool.velocities[2] = NiPoint3(0.0f, 0.0f, 2.0f);
    Live(3);
    const NiPoint3 before1 = Quad(1)[0];
    const NiPoint3 before2 = Quad(2)[2];
    m_shape->UpdateGeometry();
    const NiPoint3 halfWidth = kUp * 0.5f;
    const NiPoint3 head = p + NiPoint3(3.0f, 0.0f, 0.0f);
    ExpectNear(Quad(0)[0], head - halfWidth, "head, one side");
    ExpectNear(Quad(0)[1], head + halfWidth, "head, other side");
    ExpectNear(Quad(0)[2], p + halfWidth, "tail, other side");
    ExpectNear(Quad(0)[3], p - halfWidth, "tail, one side");
    ExpectNear(Quad(1)[0], before1, "still particle");
    ExpectNear(Quad(2)[2], before2, "towards the camera");
    EXPECT_FALSE(std::isnan(Quad(2)[0].x));
}

TEST_F(ParticleDrawingTest, ColoursAreClampedInTheVerticesOnly)
{
    ParticlePoolRecord& pool = MakePool(kParticleTypePoint, 0);
    pool.colours[0] = NiColorA(2.0f, -1.0f, 0.5f, 1.5f);
    pool.scales[0] = 1.0f;
    Live(1);
    m_shape->UpdateGeometry();
    for (uint32_t corner = 0; corner < 4; ++corner)
    {
        const NiColorA& c = m_shape->GetModelData()->GetColors()[corner];
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.5f);
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_EQ(m_set.GetPool(0).colours[0].r, 2.0f);
    EXPECT_EQ(m_set.GetPool(0).colours[0].g, -1.0f);
}

TEST_F(ParticleDrawingTest, WithoutLiveParticlesTheDrawRebuildsNothing)
{
    ParticlePoolRecord& pool = MakePool(kParticleTypePoint, 0);
    pool.positions[0] = NiPoint3(9.0f, 9.0f, 9.0f);
    pool.scales[0] = 1.0f;
    const NiPoint3 initial = Quad(0)[0];
    m_shape->GetModelData()->ClearDirtyFlags();
    Live(0);
    m_shape->RenderImmediate(nullptr);
    ExpectNear(Quad(0)[0], initial, "untouched");
    EXPECT_EQ(m_shape->GetModelData()->GetDirtyFlags(), 0);
    EXPECT_EQ(m_shape->GetModelData()->GetActiveVertexCount(), 0);
    Live(1);
    m_shape->RenderImmediate(nullptr);
    ExpectNear(Quad(0)[0], pool.positions[0] - (kRight + kUp) * 0.5f, "rebuilt");
    EXPECT_NE(m_shape->GetModelData()->GetDirtyFlags(), 0);
}

TEST_F(ParticleDrawingTest, CelAnimationPicksTheCelByAgeAndRate)
{
    struct CelCase
    {
        float age;
        bool loops;
        uint32_t cel;
    };
    const CelCase cases[] = {
        {0.9f, false, 7}, {2.5f, true, 4}, {1.875f, false, 15}, {6.0f, false, 15}, {0.0f, true, 0}};
    for (const CelCase& c : cases)
    {
        ParticleSet set;
        const NiPoint2* const uv = DrawCel(set, c.loops, 16, 4, 0.25f, c.age);
        const float uMin = 0.25f * static_cast<float>(c.cel % 4);
        const float vMin = 0.25f * static_cast<float>(c.cel / 4);
        EXPECT_FLOAT_EQ(uv[1].x, uMin) << "age " << c.age;
        EXPECT_FLOAT_EQ(uv[1].y, vMin) << "age " << c.age;
        EXPECT_FLOAT_EQ(uv[2].x, uMin + 0.25f) << "age " << c.age;
        EXPECT_FLOAT_EQ(uv[0].y, vMin + 0.25f) << "age " << c.age;
    }
}

TEST_F(ParticleDrawingTest, ANegativeCelWidthRepeatsTheTextureOverTheQuadsLength)
{
    ParticlePoolRecord& pool = MakePool(kParticleTypePoint, kSequenceCelAnimation, 1);
    pool.celSetup.celCount = 16;
    pool.celSetup.columns = 4;
    pool.celSetup.celWidth = -2.25f;
    pool.celSetup.celHeight = 0.25f;
    pool.scales[0] = 1000.0f;
    Live(1);
    m_shape->UpdateGeometry();
    for (uint32_t column = 0; column < 4; ++column)
    {
        m_shape->SetCel(static_cast<uint16_t>(column), 0);
        EXPECT_FLOAT_EQ(Coordinates(0)[0].x, 0.25f * static_cast<float>(column));
        EXPECT_NEAR(Coordinates(0)[3].x - Coordinates(0)[0].x, 4.0f, 1e-3f);
    }
}

TEST_F(ParticleDrawingTest, NoColumnsOrNoCelsCountAsOne)
{
    struct EmptyCase
    {
        uint16_t cels;
        uint8_t columns;
    };
    for (const EmptyCase c : {EmptyCase{0, 4}, EmptyCase{16, 0}, EmptyCase{0, 0}})
    {
        ParticleSet set;
        const NiPoint2* const uv = DrawCel(set, true, c.cels, c.columns, 0.5f, 1.0f);
        const uint32_t cel = c.cels == 0 ? 0u : 8u % c.cels;
        const uint32_t columns = c.columns == 0 ? 1u : c.columns;
        EXPECT_FLOAT_EQ(uv[1].x, 0.5f * static_cast<float>(cel % columns));
        EXPECT_FLOAT_EQ(uv[1].y, 0.5f * static_cast<float>(cel / columns));
    }
}
} // namespace particledrawing
