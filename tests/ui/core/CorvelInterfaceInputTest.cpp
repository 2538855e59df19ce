// The UI host's mouse and keyboard routing: handlers up the tree, capture, drags, mouse-over
// pairs, moving and raising windows, focus with Tab order, Enter and Escape, and the
// processed-input events.
#include "InterfaceTestSupport.h"

#include "script/LuaScriptHost.h"
#include "ui/core/WindowTypes.h"

#include <lua.hpp>

#include <gtest/gtest.h>

namespace
{
using namespace InterfaceTest;
using CorvUi::Window;

class EditLike final : public Window
{
public:
    using Window::Window;
    CorvUi::WindowType GetTypeId() const override { return CorvUi::WindowType::kTextEditBox; }
};

class ButtonLike final : public Window
{
public:
    using Window::Window;
    CorvUi::WindowType GetTypeId() const override { return CorvUi::WindowType::kButton; }
};

// Every handler notes "<event>@<window>" and, for the mouse buttons, its arguments.
constexpr const char* kRecorder = R"(
Seen = {}
local function note(event)
    return function(a, b, c)
        local text = event .. '@' .. SystemData.ActiveWindow.name
        if a ~= nil then text = text .. '(' .. tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) .. ')' end
        Seen[#Seen + 1] = text
    end
end
for _, event in ipairs({'OnLButtonDown', 'OnLButtonUp', 'OnLButtonDblClk', 'OnRButtonDown', 'OnRButtonUp',
                        'OnMouseOver', 'OnMouseOverEnd', 'OnMouseDrag', 'OnMouseWheel', 'OnKeyEnter',
                        'OnKeyEscape', 'OnKeyTab', 'OnGainFocus', 'OnLoseFocus'}) do
    _G['Rec_' .. event] = note(event)
end
)";

class InterfaceInput : public InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        // As the game runs it: top-level windows let the mouse through to their children.
        ui->SetTopLevelPassThrough(true);
        ASSERT_TRUE(Run(kRecorder));
    }

    // A window of class W under the parent at (x, y) pixels of the parent, with handlers for
    // the events listed.
    template <class W = WindowTest::TestWindow>
    W& Add(Window& parent, const std::string& name, int x, int y, int width, int height,
           std::initializer_list<const char*> events = {})
    {
        auto def = WindowTest::MakeDef(name, width, height);
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", x, y);
        for (const char* event : events)
            AddHandlerDef(*def, event, std::string("Rec_") + event);
        defs.push_back(def);
        auto window = CorvUi::MakeWindow<W>(*def, ui->MakeCreationInfo(&parent));
        W& made = *window;
        parent.AttachChild(std::move(window));
        ui->GetRootWindow()->ProcessLayout();
        return made;
    }
    Window& Root() { return *ui->GetRootWindow(); }
    std::string Seen() { return String("table.concat(Seen, ' ')"); }
    void ClearSeen() { ASSERT_TRUE(Run("Seen = {}")); }
    size_t CountDispatched(uint32_t id)
    {
        return static_cast<size_t>(std::count(bus.dispatched.begin(), bus.dispatched.end(), id));
    }

    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
};

TEST_F(InterfaceInput, APressGoesToTheNearestAncestorWithAHandlerInItsLayoutUnits)
{
    Window& frame = Add(Root(), "Frame", 100, 100, 200, 200, {"OnLButtonDown"});
    Window& inner = Add(frame, "Inner", 10, 10, 50, 50);
    ASSERT_EQ(inner.GetScreenX(), 110.0f);
    EXPECT_TRUE(ui->LButtonDown(0x04, 130.0f, 125.0f));
    EXPECT_EQ(Seen(), "OnLButtonDown@Frame(4,30,25)");
    EXPECT_EQ(CountDispatched(CorvUi::kEventLButtonDownProcessed), 1u);
}

TEST_F(InterfaceInput, AWindowWithoutAHandlerStillConsumesButTheRootDoesNot)
{
    Add(Root(), "Plain", 0, 0, 50, 50);
    EXPECT_TRUE(ui->LButtonDown(0, 10.0f, 10.0f));
    EXPECT_TRUE(ui->LButtonUp(0, 10.0f, 10.0f));
    EXPECT_FALSE(ui->LButtonDown(0, 400.0f, 400.0f));
    EXPECT_FALSE(ui->LButtonUp(0, 400.0f, 400.0f));
    EXPECT_FALSE(ui->MouseWheel(0, 1, 400.0f, 400.0f));
    // The processed events follow every press and release, consumed or not.
    EXPECT_EQ(CountDispatched(CorvUi::kEventLButtonDownProcessed), 2u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventLButtonUpProcessed), 2u);
}

TEST_F(InterfaceInput, ThePressedWindowKeepsItsDragsAndReleaseWhereverTheMouseGoes)
{
    Add(Root(), "Slider", 0, 0, 50, 50, {"OnLButtonDown", "OnLButtonUp", "OnMouseDrag"});
    Add(Root(), "Other", 200, 0, 50, 50, {"OnLButtonUp", "OnMouseDrag"});
    ui->LButtonDown(0, 10.0f, 10.0f);
    ui->MouseMove(220.0f, 10.0f);
    EXPECT_EQ(ui->GetMouseCapture(), ui->FindWindow("Slider"));
    ui->LButtonUp(0, 220.0f, 10.0f);
    EXPECT_EQ(Seen(),
              "OnLButtonDown@Slider(0,10,10) OnMouseDrag@Slider(0,220,10) OnLButtonUp@Slider(0,220,10)");
    EXPECT_EQ(ui->GetMouseCapture(), nullptr);
    // Without a press nothing drags.
    ClearSeen();
    ui->MouseMove(30.0f, 10.0f);
    EXPECT_EQ(Seen(), "");
}

TEST_F(InterfaceInput, AButtonPressedAndReleasedOutsideItClicksNothing)
{
    Add<ButtonLike>(Root(), "OkButton", 0, 0, 50, 20, {"OnLButtonUp"});
    ui->LButtonDown(0, 10.0f, 10.0f);
    ui->LButtonUp(0, 300.0f, 300.0f);
    EXPECT_EQ(Seen(), "");
    ui->LButtonDown(0, 10.0f, 10.0f);
    ui->LButtonUp(0, 12.0f, 11.0f);
    EXPECT_EQ(Seen(), "OnLButtonUp@OkButton(0,12,11)");
}

TEST_F(InterfaceInput, MouseOverPairsEndTheOldWindowBeforeTheNewOneAndSkipTheRoot)
{
    Add(Root(), "Left", 0, 0, 50, 50, {"OnMouseOver", "OnMouseOverEnd"});
    Add(Root(), "Right", 100, 0, 50, 50, {"OnMouseOver", "OnMouseOverEnd"});
    ui->MouseMove(10.0f, 10.0f);
    ui->MouseMove(20.0f, 10.0f);
    ui->MouseMove(110.0f, 10.0f);
    ui->MouseMove(400.0f, 400.0f);
    EXPECT_EQ(Seen(), "OnMouseOver@Left OnMouseOverEnd@Left OnMouseOver@Right OnMouseOverEnd@Right");
    EXPECT_EQ(ui->GetWindowUnderMouse(), &Root());
}

TEST_F(InterfaceInput, AWindowHiddenUnderAStillMouseEndsItsMouseOverAtTheNextUpdate)
{
    Window& tip = Add(Root(), "Tip", 0, 0, 50, 50, {"OnMouseOver", "OnMouseOverEnd"});
    ui->MouseMove(10.0f, 10.0f);
    tip.SetShowing(false);
    ui->Update(0.016f);
    EXPECT_EQ(Seen(), "OnMouseOver@Tip OnMouseOverEnd@Tip");
}

TEST_F(InterfaceInput, ADraggedMovableWindowKeepsItsNewPlaceAsOneAnchorToTheRoot)
{
    // Anchor offsets count in layout units: 50 at scale 2 is 100 pixels.
    Window& frame = Add(Root(), "Movable", 50, 50, 100, 50);
    frame.SetMovable(true);
    Add(frame, "Title", 0, 0, 100, 10);
    frame.SetScale(2.0f, false);
    ui->GetRootWindow()->ProcessLayout();
    ASSERT_EQ(frame.GetScreenX(), 100.0f);

    ui->LButtonDown(0, 110.0f, 110.0f);
    ui->MouseMove(111.0f, 110.0f);
    EXPECT_FALSE(frame.IsMoving()) << "below the 2-pixel threshold";
    ui->MouseMove(150.0f, 130.0f);
    EXPECT_TRUE(frame.IsMoving());
    EXPECT_EQ(frame.GetScreenX(), 140.0f);
    EXPECT_EQ(frame.GetScreenY(), 120.0f);
    ui->LButtonUp(0, 160.0f, 140.0f);
    EXPECT_FALSE(frame.IsMoving());
    ASSERT_EQ(frame.GetAnchors().size(), 1u);
    const CorvUi::WindowAnchor& anchor = frame.GetAnchors()[0];
    EXPECT_EQ(anchor.GetRelativeTo(), "Root");
    EXPECT_EQ(anchor.GetPointName(), "topleft");
    EXPECT_EQ(anchor.GetRelativePointName(), "topleft");
    EXPECT_EQ(anchor.GetX(), 75.0f);
    EXPECT_EQ(anchor.GetY(), 65.0f);
    // The place holds through later layout passes.
    frame.MarkLayoutDirty();
    ui->Update(0.016f);
    EXPECT_EQ(frame.GetScreenX(), 150.0f);
    EXPECT_EQ(frame.GetScreenY(), 130.0f);
}

TEST_F(InterfaceInput, AChildThatHandlesThePressKeepsItsMovableParentStill)
{
    Window& frame = Add(Root(), "Movable", 100, 100, 200, 100);
    frame.SetMovable(true);
    Add(frame, "Handle", 0, 0, 50, 50, {"OnLButtonDown"});
    ui->LButtonDown(0, 110.0f, 110.0f);
    ui->MouseMove(180.0f, 180.0f);
    ui->LButtonUp(0, 180.0f, 180.0f);
    EXPECT_EQ(frame.GetScreenX(), 100.0f);
    EXPECT_FALSE(frame.IsMoving());
}

TEST_F(InterfaceInput, APressOnAPopableWindowRaisesItsTopLevelWindow)
{
    Window& back = Add(Root(), "Back", 0, 0, 100, 100);
    Add(back, "BackChild", 10, 10, 20, 20);
    Window& front = Add(Root(), "Front", 50, 50, 100, 100);
    front.SetPopable(false);
    const auto& layer = Root().GetLayerChildren(back.GetLayer());
    ui->RButtonDown(0, 15.0f, 15.0f);
    ui->RButtonUp(0, 15.0f, 15.0f);
    EXPECT_EQ(layer.back(), &back);
    // Not popable: the press raises nothing.
    ui->LButtonDown(0, 120.0f, 120.0f);
    EXPECT_EQ(layer.back(), &back);
}

TEST_F(InterfaceInput, EditBoxesTakeTheFocusOnAPressAndAnyOtherPressDropsIt)
{
    Window& form = Add(Root(), "Form", 0, 0, 300, 300);
    Window& name = Add<EditLike>(form, "NameBox", 0, 0, 100, 20, {"OnGainFocus", "OnLoseFocus"});
    Add(form, "Label", 0, 100, 100, 20);
    ui->LButtonDown(0, 10.0f, 10.0f);
    EXPECT_EQ(ui->GetFocusWindow(), &name);
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardTaken), 1u);
    ui->LButtonDown(0, 10.0f, 10.0f);
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardTaken), 1u) << "once per change";
    ui->RButtonDown(0, 10.0f, 110.0f);
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardReleased), 1u);
    EXPECT_EQ(Seen(), "OnGainFocus@NameBox OnLoseFocus@NameBox");
}

TEST_F(InterfaceInput, HidingTheFocusedWindowOrItsParentDropsTheFocus)
{
    Window& form = Add(Root(), "Form", 0, 0, 300, 300);
    Add<EditLike>(form, "NameBox", 0, 0, 100, 20);
    ui->LButtonDown(0, 10.0f, 10.0f);
    ASSERT_NE(ui->GetFocusWindow(), nullptr);
    form.SetShowing(false);
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
    EXPECT_EQ(CountDispatched(CorvUi::kEventKeyboardReleased), 1u);
}

TEST_F(InterfaceInput, TabCyclesTheEditBoxesOfTheTopLevelWindowByTabOrder)
{
    Window& form = Add(Root(), "Form", 0, 0, 300, 300);
    std::vector<std::pair<const char*, int>> boxes = {{"Third", 30}, {"First", 10}, {"Second", 20}};
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        auto def = WindowTest::MakeDef(boxes[i].first, 100, 20);
        def->taborder.Set(boxes[i].second);
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", 0, static_cast<int>(i) * 30);
        defs.push_back(def);
        form.AttachChild(CorvUi::MakeWindow<EditLike>(*def, ui->MakeCreationInfo(&form)));
    }
    Window& hidden = Add<EditLike>(form, "Hidden", 0, 200, 100, 20);
    hidden.SetShowing(false);
    Add<EditLike>(Root(), "Elsewhere", 400, 0, 100, 20);
    ui->GetRootWindow()->ProcessLayout();

    ui->LButtonDown(0, 5.0f, 35.0f); // "First"
    ASSERT_NE(ui->GetFocusWindow(), nullptr);
    ASSERT_EQ(ui->GetFocusWindow()->GetName(), "First");
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(ui->KeyDown(CorvUi::kKeyTab, 0, 0));
        ASSERT_NE(ui->GetFocusWindow(), nullptr);
        order.push_back(ui->GetFocusWindow()->GetName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Second", "Third", "First", "Second"}));
    ui->KeyDown(CorvUi::kKeyTab, CorvUi::kInputShift, 0);
    EXPECT_EQ(ui->GetFocusWindow()->GetName(), "First");
}

TEST_F(InterfaceInput, EnterAndEscapeGoToTheFocusedWindowAndAreAlwaysAnnounced)
{
    Add<EditLike>(Root(), "Chat", 0, 0, 100, 20, {"OnKeyEnter", "OnKeyEscape"});
    EXPECT_FALSE(ui->KeyDown(CorvUi::kKeyEnter, 0, 0)) << "no focus, not consumed";
    EXPECT_EQ(CountDispatched(CorvUi::kEventEnterKeyProcessed), 1u);
    ui->LButtonDown(0, 5.0f, 5.0f);
    EXPECT_TRUE(ui->KeyDown(CorvUi::kKeyEnter, 0, 0));
    EXPECT_TRUE(ui->KeyDown(CorvUi::kKeyEscape, 0, 0));
    EXPECT_EQ(Seen(), "OnKeyEnter@Chat OnKeyEscape@Chat");
    EXPECT_EQ(CountDispatched(CorvUi::kEventEnterKeyProcessed), 2u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventEscapeKeyProcessed), 1u);
}

TEST_F(InterfaceInput, TheWheelStopsAtTheFirstHandlerUpTheTree)
{
    Window& list = Add(Root(), "List", 0, 0, 200, 200, {"OnMouseWheel"});
    Add(list, "Row", 0, 0, 200, 20);
    EXPECT_TRUE(ui->MouseWheel(0x08, -2, 10.0f, 10.0f));
    EXPECT_EQ(Seen(), "OnMouseWheel@List(10,10,-2)");
}

TEST_F(InterfaceInput, RightButtonsAndDoubleClicksReachTheirHandlers)
{
    Add(Root(), "Item", 0, 0, 50, 50, {"OnRButtonDown", "OnRButtonUp", "OnLButtonDblClk"});
    ui->RButtonDown(0, 5.0f, 5.0f);
    ui->RButtonUp(0, 6.0f, 5.0f);
    ui->LButtonDblClk(0, 5.0f, 6.0f);
    EXPECT_EQ(Seen(), "OnRButtonDown@Item(0,5,5) OnRButtonUp@Item(0,6,5) OnLButtonDblClk@Item(0,5,6)");
    EXPECT_EQ(CountDispatched(CorvUi::kEventRButtonDownProcessed), 1u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventRButtonUpProcessed), 1u);
}

int NoteClickState(lua_State*)
{
    const bool inClick = CorvUi::CorvelInterface::Get()->IsInClickHandler();
    std::string code = std::string("Seen[#Seen + 1] = '") + (inClick ? "click" : "other") + "'";
    CorvUi::CorvelInterface::Get()->GetLuaHost()->RunString(code.c_str(), code.size(), "note");
    return 0;
}

TEST_F(InterfaceInput, OnlyLeftReleasesAndDoubleClicksRunAsClickHandlers)
{
    ui->GetLuaHost()->RegisterFunction("NoteClickState", &NoteClickState);
    auto def = WindowTest::MakeDef("Slot", 50, 50);
    for (const char* event :
         {"OnLButtonDown", "OnLButtonUp", "OnLButtonDblClk", "OnRButtonDown", "OnRButtonUp"})
        AddHandlerDef(*def, event, "NoteClickState");
    defs.push_back(def);
    Root().AttachChild(CorvUi::MakeWindow<WindowTest::TestWindow>(*def, ui->MakeCreationInfo(&Root())));
    Root().ProcessLayout();
    ui->LButtonDown(0, 5.0f, 5.0f);
    ui->LButtonUp(0, 5.0f, 5.0f);
    ui->LButtonDblClk(0, 5.0f, 5.0f);
    ui->RButtonDown(0, 5.0f, 5.0f);
    ui->RButtonUp(0, 5.0f, 5.0f);
    EXPECT_EQ(Seen(), "other click click other other");
    EXPECT_FALSE(ui->IsInClickHandler());
}

TEST_F(InterfaceInput, ADestroyedCapturingWindowLeavesNoCapture)
{
    Add(Root(), "Gone", 0, 0, 50, 50, {"OnLButtonUp"});
    ui->LButtonDown(0, 5.0f, 5.0f);
    ui->DestroyWindow(ui->FindWindow("Gone"), false);
    EXPECT_EQ(ui->GetMouseCapture(), nullptr);
    EXPECT_FALSE(ui->LButtonUp(0, 5.0f, 5.0f));
    EXPECT_EQ(Seen(), "");
}
} // namespace
