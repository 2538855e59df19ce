// Macros and macro references: running the steps frame by frame with repeats, pauses and
// interrupts, editing the steps and the binding, and the saved form.
#include "game_ui/actions/QMUserActionMacro.h"

#include "tests/game_ui/actions/MacroFixture.h"

#include <tinyxml.h>

namespace
{
using namespace macrotest;
using qm_actions::kExecuteFinished;
using qm_actions::kExecuteNoEffect;
using qm_actions::kExecuteRunning;

class MacroRun : public MacroFixture
{
};

TEST_F(MacroRun, AnEmptyMacroEndsAtOnce)
{
    QMUserActionMacro macro;
    EXPECT_EQ(macro.Execute(0.016f, false), kExecuteFinished);
    EXPECT_EQ(macro.GetPosition(), 1);
}

TEST_F(MacroRun, EachStepTakesAFrameAndAStillRunningStepStaysCurrent)
{
    QMUserActionMacro macro;
    auto first = AddStep(macro, {kExecuteRunning, kExecuteNoEffect});
    auto second = AddStep(macro);
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning) << "a failed step counts as ended";
    EXPECT_EQ(first->steps.size(), 2u);
    EXPECT_TRUE(second->steps.empty()) << "the next step starts at the next frame";
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteFinished);
    ASSERT_EQ(second->steps.size(), 1u);
    EXPECT_FALSE(second->steps[0].interrupt);
    EXPECT_EQ(macro.GetPosition(), 1) << "back to idle";
}

TEST_F(MacroRun, RepeatRunsTheListAgainAfterAOneSecondPause)
{
    QMUserActionMacro macro;
    macro.SetRepeatEnabled(true);
    macro.SetRepeatCount(2);
    auto a = AddStep(macro);
    auto b = AddStep(macro);
    auto c = AddStep(macro);
    constexpr float kFrame = 0.25f;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(macro.Execute(kFrame, false), kExecuteRunning) << frame;
    // Pausing: 0.25, 0.5, 0.75 are below a second; the fourth frame completes it and runs step 1.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(macro.Execute(kFrame, false), kExecuteRunning) << "pause " << frame;
    EXPECT_EQ(a->steps.size(), 1u) << "nothing runs during the pause";
    EXPECT_EQ(macro.Execute(kFrame, false), kExecuteRunning);
    EXPECT_EQ(a->steps.size(), 2u) << "the frame that completes the pause runs step 1";
    EXPECT_EQ(macro.Execute(kFrame, false), kExecuteRunning);
    EXPECT_EQ(macro.Execute(kFrame, false), kExecuteFinished) << "the sixth step ends the macro";
    EXPECT_EQ(c->steps.size(), 2u);
    EXPECT_EQ(macro.Execute(kFrame, false), kExecuteRunning) << "a new run starts without a pause";
    EXPECT_EQ(a->steps.size(), 3u);
}

TEST_F(MacroRun, ACountOfOneOrRepeatOffRunsTheListOnce)
{
    struct Case
    {
        bool enabled;
        int64_t count;
    };
    for (const Case c : {Case{true, 1}, Case{false, 5}, Case{true, 0}})
    {
        QMUserActionMacro macro;
        macro.SetRepeatEnabled(c.enabled);
        macro.SetRepeatCount(c.count);
        auto step = AddStep(macro);
        EXPECT_EQ(macro.Execute(0.1f, false), kExecuteFinished) << c.enabled << " " << c.count;
        EXPECT_EQ(step->steps.size(), 1u);
    }
}

TEST_F(MacroRun, AnInterruptEndsAtOnceAndTheNextRunStartsAtStepOne)
{
    enum class Where
    {
        kInAStep,
        kInAPause,
    };
    for (const Where where : {Where::kInAStep, Where::kInAPause})
    {
        QMUserActionMacro macro;
        macro.SetRepeatEnabled(true);
        macro.SetRepeatCount(3);
        auto first = AddStep(macro);
        auto second = AddStep(macro, {kExecuteRunning, kExecuteRunning});
        EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
        EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
        if (where == Where::kInAPause)
        {
            second->results.clear();
            EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning) << "the list ended: pausing";
        }
        const size_t secondRuns = second->steps.size();
        EXPECT_EQ(macro.Execute(0.1f, true), kExecuteFinished);
        EXPECT_EQ(second->steps.size(), secondRuns) << "the step is not told of the interrupt";
        EXPECT_EQ(macro.GetPosition(), 1);
        EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
        EXPECT_EQ(first->steps.size(), 2u) << "restarted at step 1 with no pause";
    }
}

TEST_F(MacroRun, RemovingStepsWhileRunningParksTheMacroUntilAnInterrupt)
{
    QMUserActionMacro macro;
    AddStep(macro);
    AddStep(macro);
    AddStep(macro);
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteRunning);
    macro.RemoveAction(3);
    macro.RemoveAction(2);
    EXPECT_EQ(macro.Execute(0.1f, false), kExecuteFinished);
    EXPECT_EQ(macro.GetPosition(), 3) << "parked past its last step";
    EXPECT_EQ(macro.Execute(0.1f, true), kExecuteFinished);
    EXPECT_EQ(macro.GetPosition(), 1);
}

TEST_F(MacroRun, AReferenceRunsTheSharedMacroUntilItIsDeleted)
{
    auto macro = NewMacro();
    auto step = AddStep(*macro, {kExecuteRunning});
    macro->QMUserAction::SetIconId(632);
    qm_actions::QMUserActionMacroReference reference;
    reference.SetId(macro->GetId());
    reference.QMUserAction::SetIconId(5);
    EXPECT_EQ(reference.GetIconId(), 632u) << "the macro's icon, never its own";
    EXPECT_EQ(reference.Execute(0.1f, false), kExecuteRunning);
    EXPECT_EQ(macro->GetPosition(), 1);
    EXPECT_EQ(reference.Execute(0.1f, false), kExecuteFinished);
    EXPECT_EQ(step->steps.size(), 2u);

    System().DeleteMacro(1);
    EXPECT_EQ(reference.Execute(0.1f, false), kExecuteNoEffect);
    EXPECT_EQ(reference.GetIconId(), 0u);
    TiXmlElement saved("UserAction");
    reference.Save(saved);
    EXPECT_EQ(Registry().CreateFromSettings(saved), nullptr) << "a reference to no macro is dropped";
}

TEST_F(MacroRun, IsEnabledOnlyWhenEveryStepIs)
{
    QMUserActionMacro macro;
    EXPECT_TRUE(macro.IsEnabled());
    auto step = AddStep(macro);
    step->AllowOnlyStandardTargeting();
    EXPECT_TRUE(macro.IsEnabled());
    useractiontest::TestTargetingSetting legacy;
    legacy.legacy = true;
    ScopedService<qm_interface::IInterfaceSettings> setting(&legacy);
    EXPECT_FALSE(macro.IsEnabled());
}

class MacroEditing : public MacroFixture
{
};

TEST_F(MacroEditing, MacrosAndReferencesAreNeverSteps)
{
    QMUserActionMacro macro;
    EXPECT_EQ(macro.AddNewAction(qm_actions::kTypeMacro), nullptr);
    EXPECT_EQ(macro.AddNewAction(qm_actions::kTypeMacroReference), nullptr);
    EXPECT_EQ(macro.AddNewAction(58), nullptr) << "a row without a factory";
    EXPECT_FALSE(macro.InsertAction(0, std::make_shared<QMUserActionMacro>()));
    EXPECT_FALSE(macro.InsertAction(0, std::make_shared<qm_actions::QMUserActionMacroReference>()));
    EXPECT_EQ(macro.GetNumActions(), 0u);
}

TEST_F(MacroEditing, InsertAndRemoveByPosition)
{
    QMUserActionMacro macro;
    std::vector<UserActionPtr> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(std::make_shared<RecordingAction>(kBowType));
    struct Case
    {
        int32_t position;
        std::vector<int> order; // indexes into made after the insertion of made[2]
    };
    for (const Case& c : {Case{0, {0, 1, 2}}, Case{1, {2, 0, 1}}, Case{2, {0, 2, 1}}, Case{9, {0, 1, 2}}})
    {
        QMUserActionMacro edited;
        edited.InsertAction(0, made[0]);
        edited.InsertAction(0, made[1]);
        ASSERT_TRUE(edited.InsertAction(c.position, made[2]));
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(edited.GetSubAction(static_cast<int32_t>(i + 1)), made[c.order[i]]) << c.position;
        edited.RemoveAction(0);
        edited.RemoveAction(4);
        EXPECT_EQ(edited.GetNumActions(), 3u) << "0 and past the end change nothing";
        edited.RemoveAction(1);
        EXPECT_EQ(edited.GetSubAction(1), made[c.order[1]]);
    }
    EXPECT_EQ(macro.GetSubAction(0), nullptr);
}

TEST_F(MacroEditing, RepeatCountIsKeptWithinOneToTen)
{
    QMUserActionMacro macro;
    for (const auto& [given, kept] :
         std::vector<std::pair<int64_t, int>>{{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {9, 9}, {10, 10}, {25, 10}})
    {
        macro.SetRepeatCount(given);
        EXPECT_EQ(macro.GetRepeatCount(), kept) << given;
    }
}

TEST_F(MacroEditing, BindingTextKeepsItsFirst127Characters)
{
    QMUserActionMacro macro;
    macro.SetBindingText(u"Control+F3");
    EXPECT_EQ(macro.GetBindingText(), u"Control+F3");
    EXPECT_EQ(macro.GetBinding().keyCount, 2);

    // 126 characters of padding then "+F3" straddles the cut: only "+F" survives, which names no key.
    std::u16string cut = u"F1" + std::u16string(124, u'x') + u"+F3";
    macro.SetBindingText(cut);
    EXPECT_EQ(macro.GetBindingText(), u"") << "F1xxx... names no key and F3 was cut to F";
    std::u16string kept = std::u16string(123, u'x') + u"+F12+F3";
    macro.SetBindingText(kept);
    EXPECT_EQ(macro.GetBindingText(), u"F12") << "the 128th character onwards is dropped";
}

TEST_F(MacroEditing, SetIconIdAnnouncesTheMacro)
{
    auto macro = NewMacro();
    world.events.clear();
    macro->SetIconId(623);
    EXPECT_EQ(macro->GetIconId(), 623u);
    EXPECT_EQ(world.events, std::vector<uint32_t>{qm_actions::kEventMacroChanged});
    EXPECT_EQ(world.numbers["WindowData.UpdateInstanceId"], macro->GetId());
}

class MacroSettings : public MacroFixture
{
protected:
    static TiXmlElement Parse(const char* text)
    {
        TiXmlDocument document;
        document.Parse(text);
        EXPECT_FALSE(document.Error()) << text;
        return document.RootElement() != nullptr ? *document.RootElement() : TiXmlElement("none");
    }
    std::shared_ptr<QMUserActionMacro> Load(const char* text)
    {
        return std::dynamic_pointer_cast<QMUserActionMacro>(Registry().CreateFromSettings(Parse(text)));
    }
};

TEST_F(MacroSettings, SaveWritesTheBaseTheMacroFieldsAndTheSteps)
{
    auto macro = NewMacro();
    macro->SetName(u"Gr\u00fc\u00dfe");
    macro->SetRepeatEnabled(true);
    macro->SetRepeatCount(4);
    macro->SetBindingText(u"Shift+F3");
    AddStep(*macro);
    AddStep(*macro, {}, kSayType);
    TiXmlElement element("UserAction");
    ASSERT_TRUE(macro->Save(element));
    EXPECT_STREQ(element.Attribute("type"), "Macro");
    EXPECT_STREQ(element.Attribute("id"), "1");
    EXPECT_STREQ(element.Attribute("name"), "Gr\xc3\xbc\xc3\x9f"
                                            "e");
    EXPECT_STREQ(element.Attribute("repeatEnabled"), "true");
    EXPECT_STREQ(element.Attribute("repeatCount"), "4");
    EXPECT_STREQ(element.Attribute("binding"), "Shift+F3");
    const TiXmlElement* first = element.FirstChildElement("UserAction");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("type"), "Bow");
    ASSERT_NE(first->NextSiblingElement("UserAction"), nullptr);
    EXPECT_STREQ(first->NextSiblingElement("UserAction")->Attribute("type"), "Say");

    auto loaded = std::dynamic_pointer_cast<QMUserActionMacro>(Registry().CreateFromSettings(element));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), u"Gr\u00fc\u00dfe");
    EXPECT_TRUE(loaded->GetRepeatEnabled());
    EXPECT_EQ(loaded->GetRepeatCount(), 4);
    EXPECT_EQ(loaded->GetBindingText(), u"Shift+F3");
    ASSERT_EQ(loaded->GetNumActions(), 2u);
    EXPECT_EQ(loaded->GetSubAction(2)->GetType(), kSayType);
}

TEST_F(MacroSettings, MalformedRepeatTextIsIgnored)
{
    struct Case
    {
        const char* xml;
        bool enabled;
        int count;
    };
    const Case cases[] = {
        {R"(<UserAction type="Macro" id="3" repeatEnabled="YES" repeatCount="3"/>)", true, 3},
        {R"(<UserAction type="Macro" id="3" repeatEnabled="0" repeatCount="0"/>)", false, 1},
        {R"(<UserAction type="Macro" id="3" repeatEnabled="maybe" repeatCount="3x"/>)", false, 0},
        {R"(<UserAction type="Macro" id="3" repeatCount="250"/>)", false, 10},
        {R"(<UserAction type="Macro" id="3" repeatCount=" 3"/>)", false, 0},
        {R"(<UserAction type="Macro" id="3" repeatCount="-2"/>)", false, 0},
    };
    for (const Case& c : cases)
    {
        auto macro = Load(c.xml);
        ASSERT_NE(macro, nullptr) << c.xml;
        EXPECT_EQ(macro->GetRepeatEnabled(), c.enabled) << c.xml;
        EXPECT_EQ(macro->GetRepeatCount(), c.count) << c.xml;
    }
    EXPECT_EQ(Load(R"(<UserAction type="Macro" name="no id"/>)"), nullptr) << "the base needs an id";
}

TEST_F(MacroSettings, MacrosAndReferencesInsideAMacroAreSkipped)
{
    auto macro = Load(R"(<UserAction type="Macro" id="2" name="outer">
        <UserAction type="Bow" id="0"/>
        <UserAction type="Macro" id="5"><UserAction type="Bow" id="0"/></UserAction>
        <UserAction type="MacroReference" id="2"/>
        <UserAction type="NoSuchType" id="0"/>
        <Other type="Bow" id="0"/>
        <UserAction type="Salute" id="0"/>
      </UserAction>)");
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(macro->GetNumActions(), 2u);
    EXPECT_EQ(macro->GetSubAction(1)->GetType(), kBowType);
    EXPECT_EQ(macro->GetSubAction(2)->GetType(), 23);
}

TEST_F(MacroSettings, ANameIsDecodedUpTo255Characters)
{
    const std::string longName(300, 'n');
    auto macro = Load(("<UserAction type=\"Macro\" id=\"1\" name=\"" + longName + "\"/>").c_str());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetName(), std::u16string(255, u'n'));
    TiXmlElement saved("UserAction");
    macro->SetName(std::u16string(200, u'\u00e9'));
    macro->Save(saved);
    EXPECT_EQ(std::string(saved.Attribute("name")).size(), 254u) << "127 two-byte characters fit 255 bytes";
}
} // namespace
