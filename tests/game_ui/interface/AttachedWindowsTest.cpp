// Windows attached to world objects against a recording world: placement above the projected
// point, hidden outside the viewport and shown again, the last position kept when the object
// leaves, dropped with the window, the error lines for unknown windows, and the play frame.
#include "InterfaceTestShell.h"

#include "game_ui/interface/AttachedWindows.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/Window.h"

#include <map>

namespace InterfaceLifeTest
{
namespace
{
// Objects by id with their world points; the projection is a fixed map from point to pixel.
class RecordingAttachedWorld final : public qm_interface::IAttachedWindowWorld
{
public:
    struct Object
    {
        NiPoint3 point;
        bool mobile = false;
    };
    bool FindAnchorPoint(uint64_t id, NiPoint3& point, bool& mobile) override
    {
        const auto found = objects.find(id);
        if (found == objects.end())
            return false;
        point = found->second.point;
        mobile = found->second.mobile;
        return true;
    }
    // Screen x = 10 * world x, y = 10 * world y; inside while x lies in 0 to 800.
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) override
    {
        ++projections;
        x = static_cast<int32_t>(point.x * 10.0f);
        y = static_cast<int32_t>(point.y * 10.0f);
        return x >= 0 && x <= 800;
    }
    void ClearOverheadPoint(uint64_t id) override { cleared.push_back(id); }

    std::map<uint64_t, Object> objects;
    std::vector<uint64_t> cleared;
    int projections = 0;
};

class AttachedWindows : public InterfaceLife
{
protected:
    void SetUp() override
    {
        InterfaceLife::SetUp();
        factory.definitions["Label"] = WindowTest::MakeDef("Label", 40, 20);
        factory.definitions["Other"] = WindowTest::MakeDef("Other", 10, 10);
        shell.factory = &factory;
        ServiceSlot<qm_interface::IAttachedWindowWorld>::Install(&world);
        qm_interface::InitializeInterface();
        ui = CorvUi::CorvelInterface::Get();
        label = ui->CreateWindow("Label", true);
        ASSERT_NE(label, nullptr);
    }
    void TearDown() override
    {
        InterfaceLife::TearDown();
        ServiceSlot<qm_interface::IAttachedWindowWorld>::Install(nullptr);
    }
    std::vector<std::string> UiErrors()
    {
        std::vector<std::string> texts;
        CorvUi::TextLog& log = ui->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (const char16_t c : log.GetEntry(i).text)
                narrow.push_back(static_cast<char>(c));
            if (narrow.find("Error in function call") != std::string::npos)
                texts.push_back(narrow);
        }
        return texts;
    }

    InterfaceTest::TestFactory factory;
    RecordingAttachedWorld world;
    CorvUi::CorvelInterface* ui = nullptr;
    CorvUi::Window* label = nullptr;
};

TEST_F(AttachedWindows, TheWindowSitsCentredAboveThePointAndFollowsIt)
{
    world.objects[0x40000005] = {NiPoint3(30.5f, 20.0f, 0.0f), false};
    ASSERT_TRUE(Run("AttachWindowToWorldObject(1073741829.7, 'Label')"));
    // Placed at once: x = trunc(305 - 40 * 0.5), y = trunc(200 - 20 - 1 * 10).
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 285.0f);
    EXPECT_FLOAT_EQ(label->GetOffsetY(), 170.0f);
    const auto entries = qm_interface::GetAttachedWindows(0x40000005);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].lastX, 305);
    EXPECT_EQ(entries[0].lastY, 200);

    label->SetScale(2.0f, false);
    world.objects[0x40000005].point = NiPoint3(50.0f, 40.0f, 0.0f);
    qm_interface::UpdateAttachedWindows();
    // x = trunc(500 - 80 * 0.5), y = trunc(400 - 40 - 2 * 10).
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 460.0f);
    EXPECT_FLOAT_EQ(label->GetOffsetY(), 340.0f);
}

TEST_F(AttachedWindows, OutsideTheViewportTheWindowHidesAndComesBack)
{
    world.objects[7] = {NiPoint3(10.0f, 10.0f, 0.0f), true};
    qm_interface::AttachWorldObjectWindow(7, "Label");
    EXPECT_TRUE(label->IsShowing());
    world.objects[7].point = NiPoint3(-5.0f, 10.0f, 0.0f);
    qm_interface::UpdateAttachedWindows();
    EXPECT_FALSE(label->IsShowing());
    EXPECT_EQ(world.cleared, (std::vector<uint64_t>{7})) << "a mobile's overhead point is forgotten";
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 80.0f) << "not moved while outside";
    world.objects[7].point = NiPoint3(20.0f, 10.0f, 0.0f);
    qm_interface::UpdateAttachedWindows();
    EXPECT_TRUE(label->IsShowing());
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 180.0f);
}

TEST_F(AttachedWindows, AnObjectThatLeavesTheWorldLeavesItsWindowWhereItWas)
{
    world.objects[7] = {NiPoint3(10.0f, 10.0f, 0.0f), false};
    qm_interface::AttachWorldObjectWindow(7, "Label");
    world.objects.erase(7);
    qm_interface::UpdateAttachedWindows();
    EXPECT_EQ(qm_interface::GetAttachedObjectCount(), 0u);
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 80.0f);
    EXPECT_TRUE(label->IsShowing());
    world.objects[7] = {NiPoint3(30.0f, 10.0f, 0.0f), false};
    qm_interface::UpdateAttachedWindows();
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 80.0f) << "no longer moved";
}

TEST_F(AttachedWindows, ADestroyedWindowIsDroppedAtTheNextFrame)
{
    world.objects[7] = {NiPoint3(10.0f, 10.0f, 0.0f), false};
    CorvUi::Window* other = ui->CreateWindow("Other", true);
    ASSERT_NE(other, nullptr);
    qm_interface::AttachWorldObjectWindow(7, "Label");
    qm_interface::AttachWorldObjectWindow(7, "Other");
    ui->DestroyWindow(label, false);
    label = nullptr;
    qm_interface::UpdateAttachedWindows();
    const auto entries = qm_interface::GetAttachedWindows(7);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Other");
}

TEST_F(AttachedWindows, DetachRemovesOneEntryAndUnknownWindowsAreReported)
{
    world.objects[7] = {NiPoint3(10.0f, 10.0f, 0.0f), false};
    ASSERT_TRUE(Run("AttachWindowToWorldObject(7, 'Label') AttachWindowToWorldObject(7, 'Label')"));
    EXPECT_EQ(qm_interface::GetAttachedWindows(7).size(), 2u) << "attached twice, two entries";
    ASSERT_TRUE(Run("DetachWindowFromWorldObject(7, 'Label')"));
    EXPECT_EQ(qm_interface::GetAttachedWindows(7).size(), 1u);
    EXPECT_TRUE(label->IsShowing()) << "detaching neither hides nor destroys";
    ASSERT_TRUE(Run("DetachWindowFromWorldObject(7, 'Label')"));
    EXPECT_EQ(qm_interface::GetAttachedObjectCount(), 0u);

    ASSERT_TRUE(Run("AttachWindowToWorldObject(7, 'Ghost') DetachWindowFromWorldObject(7, 'Ghost')"));
    EXPECT_EQ(UiErrors(),
              (std::vector<std::string>{
                  "Error in function call 'AttachWindowToWorldObject': window Ghost does not exist",
                  "Error in function call 'DetachWindowToWorldObject': window Ghost does not exist"}));
    EXPECT_EQ(qm_interface::GetAttachedObjectCount(), 0u);
}

TEST_F(AttachedWindows, ThePlayFrameMovesTheWindowsAndAReloadDropsThem)
{
    world.objects[7] = {NiPoint3(10.0f, 10.0f, 0.0f), false};
    qm_interface::AttachWorldObjectWindow(7, "Label");
    world.objects[7].point = NiPoint3(40.0f, 10.0f, 0.0f);
    qm_interface::UpdateInterface(0.02f);
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 80.0f) << "outside the play state nothing moves";
    shell.playing = true;
    qm_interface::UpdateInterface(0.02f);
    EXPECT_FLOAT_EQ(label->GetOffsetX(), 380.0f);
    qm_interface::ReloadGameInterface();
    EXPECT_EQ(qm_interface::GetAttachedObjectCount(), 0u);
}
} // namespace
} // namespace InterfaceLifeTest
