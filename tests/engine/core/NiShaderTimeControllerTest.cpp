// Shader time controllers: the unbounded key range and the scene walk that detaches exactly
// the shader controllers, wherever they sit in the controller lists.
#include "engine/core/NiShaderTimeController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiNode.h"

#include "tests/engine/core/EngineTestScope.h"

#include <cfloat>
#include <set>

namespace
{
using ShaderTimeControllerTest = EngineTest;

class ShaderDriver : public NiShaderTimeController
{
public:
    void Update(float) override {}
    bool IsTargetValid(NiObjectNET*) const override { return true; }
};

class OtherController : public NiTimeController
{
public:
    void Update(float) override {}
    bool IsTargetValid(NiObjectNET*) const override { return true; }
};

std::set<NiTimeController*> ControllersOf(NiObjectNET* object)
{
    std::set<NiTimeController*> out;
    for (NiTimeController* c = object->GetControllers(); c != nullptr; c = c->GetNext())
    {
        out.insert(c);
    }
    return out;
}

TEST_F(ShaderTimeControllerTest, KeyRangeIsUnbounded)
{
    NiPointer<ShaderDriver> driver = new ShaderDriver;
    EXPECT_EQ(driver->GetBeginKeyTime(), -FLT_MAX);
    EXPECT_EQ(driver->GetEndKeyTime(), FLT_MAX);
}

TEST_F(ShaderTimeControllerTest, WalkDetachesExactlyTheShaderControllers)
{
    NiNodePtr root = new NiNode;
    NiNodePtr a = new NiNode;
    NiNodePtr b = new NiNode;
    root->AttachChild(a);
    root->AttachChild(b);
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    b->AttachProperty(alpha);

    // Other controllers lead the list on a (set last = head) and trail it on b.
    NiPointer<ShaderDriver> shaderA = new ShaderDriver;
    NiPointer<OtherController> otherA = new OtherController;
    shaderA->SetTarget(a);
    otherA->SetTarget(a);
    NiPointer<OtherController> otherB = new OtherController;
    NiPointer<ShaderDriver> shaderB = new ShaderDriver;
    otherB->SetTarget(b);
    shaderB->SetTarget(b);
    NiPointer<ShaderDriver> shaderAlpha = new ShaderDriver;
    shaderAlpha->SetTarget(alpha);

    NiShaderTimeController::DetachShaderTimeControllers(root);
    EXPECT_EQ(ControllersOf(a), std::set<NiTimeController*>{otherA});
    EXPECT_EQ(ControllersOf(b), std::set<NiTimeController*>{otherB});
    EXPECT_EQ(alpha->GetControllers(), nullptr);
    EXPECT_EQ(shaderA->GetTarget(), nullptr);
    EXPECT_EQ(otherA->GetTarget(), a);

    std::set<NiTimeController*> removed;
    NiTListIterator pos = NiShaderTimeController::GetFirstRemovedController();
    while (pos != nullptr)
    {
        removed.insert(NiShaderTimeController::GetNextRemovedController(pos));
    }
    EXPECT_EQ(removed, (std::set<NiTimeController*>{shaderA, shaderB, shaderAlpha}));
    std::set<NiObjectNET*> objects;
    pos = NiShaderTimeController::GetFirstRemovedObject();
    while (pos != nullptr)
    {
        objects.insert(NiShaderTimeController::GetNextRemovedObject(pos));
    }
    EXPECT_EQ(objects, (std::set<NiObjectNET*>{a, b, alpha}));
    NiShaderTimeController::DetachShaderTimeControllers(nullptr);
}
} // namespace
