// The particle script tokenizer, classifier and compiler: a worked script, the tokenizer's edges,
// the value forms and one script per error message.
#include "effects/particles/Emitter.h"
#include "effects/particles/ParticleEvent.h"
#include "effects/particles/ParticleEvents.h"
#include "effects/particles/ParticleScriptTokenizer.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
std::vector<ParticleToken> Tokenize(const std::string& text)
{
    std::vector<ParticleToken> tokens;
    TokenizeParticleScript(text.data(), text.size(), tokens);
    return tokens;
}

bool Compile(Emitter& emitter, const std::string& text, std::string& message)
{
    // Sequences are engine objects.
    NiInit(nullptr);
    return emitter.CompileScript(text.data(), text.size(), message);
}

// A script of one sequence holding the given lines.
std::string InSequence(const std::string& lines)
{
    return "ParticleSystem \"X\" 1 { EventSequence \"S\" {\n" + lines + "\n} }";
}

const char* const kPuff = R"(// puff
ParticleSystem "Puff" 1
{
  EventSequence "Smoke"
  {
    Type = Point
    Texture = "smoke.dds"
    SourceBlendMode = ALPHA_SRCALPHA
    DestBlendMode = ALPHA_INVSRCALPHA
    Lifetime = 4
    EmitRate = 5
    initial scale = 1
    fade so at 2 scale = 3
  }
})";
} // namespace

TEST(ParticleScriptTokenizer, PuffScriptGivesItsThirtyEightTokens)
{
    const std::vector<ParticleToken> tokens = Tokenize(kPuff);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"PARTICLESYSTEM", 9},
                                                                   {"\"Puff\"", 8},
                                                                   {"1", 1},
                                                                   {"{", 6},
                                                                   {"EVENTSEQUENCE", 10},
                                                                   {"\"Smoke\"", 8},
                                                                   {"{", 6},
                                                                   {"TYPE", 17},
                                                                   {"=", 2},
                                                                   {"POINT", 25},
                                                                   {"TEXTURE", 15},
                                                                   {"=", 2},
                                                                   {"\"smoke.dds\"", 8},
                                                                   {"SOURCEBLENDMODE", 41},
                                                                   {"=", 2},
                                                                   {"ALPHA_SRCALPHA", 26},
                                                                   {"DESTBLENDMODE", 41},
                                                                   {"=", 2},
                                                                   {"ALPHA_INVSRCALPHA", 26},
                                                                   {"LIFETIME", 39},
                                                                   {"=", 2},
                                                                   {"4", 1},
                                                                   {"EMITRATE", 39},
                                                                   {"=", 2},
                                                                   {"5", 1},
                                                                   {"INITIAL", 36},
                                                                   {"SCALE", 30},
                                                                   {"=", 2},
                                                                   {"1", 1},
                                                                   {"FADE", 33},
                                                                   {"SO", 34},
                                                                   {"AT", 35},
                                                                   {"2", 1},
                                                                   {"SCALE", 30},
                                                                   {"=", 2},
                                                                   {"3", 1},
                                                                   {"}", 7},
                                                                   {"}", 7}};
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(tokens[i].text, expected[i].first) << i;
        EXPECT_EQ(tokens[i].tokenClass, expected[i].second) << i;
    }
}

TEST(ParticleScriptTokenizer, SkipsHighBytesAndCommentsAndKeepsWordsWhole)
{
    const std::string text = "\xEF\xBB\xBFParticleSystem \"A b\" 2.5 {EmitRate=5// c\nRandom( 1 ,-2 )}";
    const std::vector<ParticleToken> tokens = Tokenize(text);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"PARTICLESYSTEM", 9},
                                                                   {"\"A b\"", 8},
                                                                   {"2.5", 1},
                                                                   {"{", 6},
                                                                   {"EMITRATE=5", 39},
                                                                   {"RANDOM", 11},
                                                                   {"(", 4},
                                                                   {"1", 1},
                                                                   {",", 3},
                                                                   {"-2", 1},
                                                                   {")", 5},
                                                                   {"}", 7}};
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(tokens[i].text, expected[i].first) << i;
        EXPECT_EQ(tokens[i].tokenClass, expected[i].second) << i;
    }
    Emitter emitter;
    std::string message;
    EXPECT_FALSE(Compile(emitter, text, message));
    EXPECT_EQ(message, "Unexpected \"EMITRATE=5\" in Particle System Block!");
}

TEST(ParticleScriptTokenizer, StopsAtZeroByteAndKeepsUnterminatedString)
{
    const std::string text("a \"open", 7);
    std::vector<ParticleToken> tokens = Tokenize(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].text, "\"open");
    EXPECT_EQ(tokens[1].tokenClass, kTokenString);

    const std::string withZero("x\0y", 3);
    tokens = Tokenize(withZero);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text, "X");
}

TEST(ParticleScriptTokenizer, ClassifiesByContainmentInItsOrder)
{
    const std::vector<std::pair<std::string, int32_t>> cases = {{"Scale2", kTokenScalarEvent},
                                                                {"MyScaleX", kTokenScalarEvent},
                                                                {"InheritedVelocity", kTokenInherited},
                                                                {"StartScale", kTokenScalarEvent},
                                                                {"ScaleMultiplier", kTokenNumericProperty},
                                                                {"VelocityMultiplier", kTokenNumericProperty},
                                                                {"EmitterName", kTokenEmitterName},
                                                                {"Alpha_One", kTokenBlendMode},
                                                                {"alpha", kTokenScalarEvent},
                                                                {"so", kTokenSo},
                                                                {"also", kTokenOther},
                                                                {"at", kTokenAt},
                                                                {"EmitRadius", kTokenVectorProperty},
                                                                {"Sort", kTokenBooleanProperty},
                                                                {"-3", kTokenNumber},
                                                                {"when", kTokenOther}};
    for (const auto& [word, tokenClass] : cases)
    {
        std::string text = word;
        EXPECT_EQ(ClassifyParticleToken(text), tokenClass) << word;
    }
}

TEST(ParticleScriptCompiler, PuffScriptCompilesToOneSequence)
{
    Emitter emitter;
    std::string message;
    ASSERT_TRUE(Compile(emitter, kPuff, message)) << message;
    EXPECT_EQ(message, "0 errors, started emitter.");
    ASSERT_EQ(emitter.GetSequenceCount(), 1u);
    const ParticleEventSequence& sequence = emitter.GetSequence(0);
    const ParticleSequenceSettings& settings = sequence.GetSettings();
    EXPECT_EQ(settings.name, "\"Smoke\"");
    EXPECT_EQ(settings.resourceName, "smoke.dds");
    EXPECT_EQ(settings.particleType, kParticleTypePoint);
    EXPECT_EQ(settings.sourceBlendMode, 6);
    EXPECT_EQ(settings.destinationBlendMode, 7);
    EXPECT_FLOAT_EQ(settings.lifetime.minimum, 4.0f);
    EXPECT_FLOAT_EQ(settings.lifetime.maximum, 4.0f);
    EXPECT_FLOAT_EQ(settings.emitRate.maximum, 5.0f);
    EXPECT_EQ(settings.particleLimit, 100u);
    EXPECT_EQ(settings.burst.minimum, 1u);
    EXPECT_EQ(settings.burst.maximum, 1u);
    EXPECT_EQ(settings.loops, -1);
    EXPECT_EQ(settings.flags, 0u);
    ASSERT_EQ(sequence.GetEventCount(), 2u);
    const ParticleEvent& first = sequence.GetEvent(0);
    const ParticleEvent& second = sequence.GetEvent(1);
    EXPECT_EQ(first.GetKind(), kParticleEventScale);
    EXPECT_FLOAT_EQ(first.GetResolvedTime(), 0.0f);
    EXPECT_FALSE(first.IsFadeTarget());
    EXPECT_EQ(first.GetNextFadeTarget(), &second);
    EXPECT_FLOAT_EQ(second.GetResolvedTime(), 2.0f);
    EXPECT_TRUE(second.IsFadeTarget());
    EXPECT_EQ(second.GetNextFadeTarget(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<const ParticleEventScalar&>(second).GetValue().maximum, 3.0f);
}

struct CompileErrorCase
{
    std::string script;
    std::string message;
};

TEST(ParticleScriptCompiler, EachErrorHasItsMessage)
{
    const std::vector<CompileErrorCase> cases = {
        {"", "This script is too small to be valid."},
        {"ParticleSystem", "This script is too small to be valid."},
        {"Particle \"X\" 1 { }", "First word must be ParticleSystem"},
        {"ParticleSystem X 1 { }", "Must name particle system"},
        {"ParticleSystem \"X\" { }", "Must have version number"},
        {"ParticleSystem \"X\" 1 EventSequence", "Missing opening brace for ParticleSystem block"},
        {"ParticleSystem \"X\" 1 { Lifetime = 1 }", "Unexpected \"LIFETIME\" in Particle System Block!"},
        {"ParticleSystem \"X\" 1 { EventSequence { } }", "Must name particle sequence block!"},
        {"ParticleSystem \"X\" 1 { EventSequence \"S\" Lifetime }",
         "Expected opening brace for particle sequence block!"},
        {InSequence("Texture=\"a.dds\""), "Expected equals sign!"},
        {InSequence("EmitRate=5"), "Expected equals sign!"},
        {InSequence("Texture = a.dds"), "Expected filename after texture sequence property."},
        {InSequence("Lifetime = .5"), "Expecting either Random(...) or a number value."},
        {InSequence("Lifetime = Random 1"), "Expecting opening paren after Random keyword."},
        {InSequence("Lifetime = Random(x, 2)"), "Expecting first number within Random(...)."},
        {InSequence("Lifetime = Random(1 2)"), "Expecting comma within Random(...)."},
        {InSequence("Lifetime = Random(1, x)"), "Expecting second number within Random(...)."},
        {InSequence("Lifetime = Random(1, 2 x"), "Missing closing paren on Random(...)."},
        {InSequence("Gravity = 1"), "Expecting XYZ(...)!"},
        {InSequence("Gravity = XYZ 1"), "Expecting ( after XYZ!"},
        {InSequence("Gravity = XYZ(1, 2 3)"), "Vector components must be separated by a comma."},
        {InSequence("Gravity = XYZ(1, 2, 3 x"), "Expecting ) to close vector."},
        {InSequence("at 1 color = XYZ(1, 2, 3)"), "Expecting RGBA(...)!"},
        {InSequence("at 1 color = RGBA(1, 2, 3 4)"), "Color components must be separated by a comma."},
        {InSequence("Type = Sphere"), "Expecting particle type (point, mesh, axial, emitter, etc..)."},
        {InSequence("SourceBlendMode = One"), "Expecting alpha blend mode (ALPHA_ZERO, ALPHA_ONE, etc.)."},
        {InSequence("SourceBlendMode = ALPHA_FOO"),
         "Expecting alpha blend mode (ALPHA_ZERO, ALPHA_ONE, etc.)."},
        {InSequence("Sort = 2"), "Expecting value boolean (true/false/yes/no/0/1 after boolean property!"},
        {InSequence("StayAtEmitter = yes\nChaosVelocity = XYZ(1,1,1)"),
         "Cannot have ChaosLocation event when StayAtEmitter is true!"},
        {InSequence("StayAtEmitter = 1\nat 1 velocity = XYZ(1,0,0)"),
         "Cannot have velocity event when StayAtEmitter is true!"},
        {InSequence("StayAtEmitter = 1\nat 1 thrust = 2"),
         "Cannot have thrust event when StayAtEmitter is true!"},
        {InSequence("Local = 1\nInheritedVelocity = XYZ(1,1,1)"),
         "Cannot have inherited velocity if Local is true!"},
        {InSequence("Local = true\nStayAtEmitter = false"), "Cannot have StayAtEmitter if Local is true!"},
        {InSequence("StayAtEmitter = true\nLocal = false"), "Cannot have Local if StayAtEmitter is true!"},
        {InSequence("EmitRadius = XYZ(1,1,1)"), "Unknown sequence vector property!"},
        {InSequence("fade at 1 scale = 2"), "Expecting \"so\" after \"fade\"."},
        {InSequence("fade so 1 scale = 2"),
         "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
        {InSequence("fade so initial scale = 1"), "Cannot use \"fade so\" modifier on \"initial\" times."},
        {InSequence("at 1 foo = 2"), "Expecting particle property after time specifier!"},
        {InSequence("at 0.5 Alpha_One = 1"), "Expecting particle property after time specifier!"},
        {InSequence("when 1 scale = 2"), "Unexpected \"WHEN\" in Sequence Block!"},
        {InSequence("at 1 scale = 2\nLifetime = 3"),
         "Cannot specify any sequence properties after specifying events."},
        {InSequence("at 1 scale 2"), "Expecting = after property."},
        {InSequence("CelAnimate = CelSetup(16, 0.25, 0.25, 4, 0, 8)"),
         "cel components must be separated by a comma."},
        {InSequence("CollisionCheck = Stop"), "Expecting ( after COLLISIONCHECK!"},
        {InSequence("CollisionCheck = (Stop 0.5)"), "Collision components must be separated by a comma."},
        {InSequence("CollisionCheck = (Stop, 0.5"), "Expecting ) to Collision velocity absorbtion."},
        // Scripts that end where a token is still required.
        {"ParticleSystem \"X\" 1 { EventSequence \"S\" { Lifetime =", "Unexpected end of script."},
        {"ParticleSystem \"X\" 1 { EventSequence \"S\" { at 1 scale = Random(1,",
         "Unexpected end of script."},
        {"ParticleSystem \"X\" 1 {", "Unexpected end of script."},
        {"ParticleSystem \"X\" 1 { EventSequence \"S\" { at 1", "Unexpected end of script."},
    };
    for (const CompileErrorCase& errorCase : cases)
    {
        Emitter emitter;
        std::string message;
        EXPECT_FALSE(Compile(emitter, errorCase.script, message)) << errorCase.script;
        EXPECT_EQ(message, errorCase.message) << errorCase.script;
        EXPECT_EQ(emitter.GetSequenceCount(), 0u) << errorCase.script;
    }
}

TEST(ParticleScriptCompiler, ValueFormsAndFlags)
{
    Emitter emitter;
    std::string message;
    const std::string script = InSequence("NumParticles = Random(10, 300)\n"
                                          "Burst = 70000\n"
                                          "Lifetime = Random( 5 ,2 ) // per second\n"
                                          "CelAnimate = CelSetup(16, 0.25, 0.25, 4, 0, 8, 1)\n"
                                          "CollisionCheck = (Bounce, 0.5)\n"
                                          "Sort = maybe\n"
                                          "Centered = on\n"
                                          "ScaleMultiplier = 2\n"
                                          "VelocityMultiplier = 3\n"
                                          "Loops = 4\n"
                                          "initial scale = 1.5\n"
                                          "at 1 velocity = XYZ(1, 0, -1)\n"
                                          "at 1 rotation = XYZ(180, 0, 90)\n"
                                          "final alpha = 0");
    ASSERT_TRUE(Compile(emitter, script, message)) << message;
    const ParticleEventSequence& sequence = emitter.GetSequence(0);
    const ParticleSequenceSettings& settings = sequence.GetSettings();
    EXPECT_EQ(settings.particleLimit, 300u);
    EXPECT_EQ(settings.burst.minimum, 4464u);
    EXPECT_EQ(settings.burst.maximum, 4464u);
    EXPECT_FLOAT_EQ(settings.lifetime.minimum, 5.0f);
    EXPECT_FLOAT_EQ(settings.lifetime.maximum, 2.0f);
    EXPECT_EQ(settings.celSetup.celCount, 16u);
    EXPECT_FLOAT_EQ(settings.celSetup.celWidth, 0.25f);
    EXPECT_FLOAT_EQ(settings.celSetup.celHeight, 0.25f);
    EXPECT_EQ(settings.celSetup.columns, 4u);
    EXPECT_EQ(settings.celSetup.fifth, 0u);
    EXPECT_FLOAT_EQ(settings.celSetup.framesPerSecond, 8.0f);
    EXPECT_TRUE(settings.celSetup.loops);
    EXPECT_EQ(settings.collision.mode, kCollisionNone);
    EXPECT_FLOAT_EQ(settings.collision.absorption.maximum, 0.5f);
    EXPECT_EQ(settings.loops, 4);
    const uint32_t expectedFlags = kSequenceCelAnimation | kSequenceCelAnimationLoops | kSequenceCollision |
                                   kSequenceCollisionUnknownMode | kSequenceSort | kSequenceScaleMultiplier |
                                   kSequenceVelocityMultiplier | kSequenceRotation;
    EXPECT_EQ(settings.flags, expectedFlags);

    ASSERT_EQ(sequence.GetEventCount(), 4u);
    // Sorted by time: the scale at 0, the two at 1 and the alpha at the lifetime's maximum, 2.
    const auto& scale = static_cast<const ParticleEventScalar&>(sequence.GetEvent(0));
    EXPECT_EQ(scale.GetKind(), kParticleEventScale);
    EXPECT_FLOAT_EQ(scale.GetValue().minimum, 3.0f);
    const ParticleEvent& last = sequence.GetEvent(3);
    EXPECT_EQ(last.GetKind(), kParticleEventAlpha);
    EXPECT_FLOAT_EQ(last.GetResolvedTime(), 2.0f);
    for (uint32_t i = 1; i < 3; ++i)
    {
        const auto& event = static_cast<const ParticleEventVector&>(sequence.GetEvent(i));
        if (event.GetKind() == kParticleEventRotation)
        {
            EXPECT_FLOAT_EQ(event.GetValue().minimum.x, std::numbers::pi_v<float>);
            EXPECT_FLOAT_EQ(event.GetValue().maximum.z, std::numbers::pi_v<float> / 2.0f);
        }
        else
        {
            EXPECT_EQ(event.GetKind(), kParticleEventVelocity);
            EXPECT_FLOAT_EQ(event.GetValue().minimum.x, 3.0f);
            EXPECT_FLOAT_EQ(event.GetValue().maximum.z, -3.0f);
        }
    }
}

TEST(ParticleScriptCompiler, SystemSettingsAnywhereAndStopAndSecondCompileStartsAfresh)
{
    Emitter emitter;
    std::string message;
    const std::string script =
        "ParticleSystem \"X\" 1 { MinEmitTime = 2 EventSequence \"A\" { } LocationOnly = yes "
        "EventSequence \"B\" { CollisionCheck = (Stop, 0.5) } } trailing words";
    ASSERT_TRUE(Compile(emitter, script, message)) << message;
    EXPECT_EQ(emitter.GetSequenceCount(), 2u);
    EXPECT_FLOAT_EQ(emitter.GetMinimumEmitTime().maximum, 2.0f);
    EXPECT_TRUE(emitter.IsLocationOnly());
    const ParticleSequenceSettings& b = emitter.GetSequence(1).GetSettings();
    EXPECT_EQ(b.collision.mode, kCollisionStop);
    EXPECT_EQ(b.flags, kSequenceCollision | kSequenceCollisionStop);

    EXPECT_FALSE(Compile(emitter, InSequence("Sort = 2"), message));
    EXPECT_EQ(emitter.GetSequenceCount(), 0u);
    EXPECT_FALSE(emitter.IsLocationOnly());
    ASSERT_TRUE(Compile(emitter, kPuff, message)) << message;
    EXPECT_EQ(emitter.GetSequenceCount(), 1u);
}
