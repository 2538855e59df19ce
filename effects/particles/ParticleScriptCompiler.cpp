// The particle script grammar: the system block, sequences, their properties and events.
#include "effects/particles/ParticleScriptCompiler.h"

#include "effects/particles/Emitter.h"
#include "effects/particles/ParticleEvent.h"
#include "effects/particles/ParticleEventSequence.h"

#include <cstdio>
#include <new>

namespace
{
bool IsPropertyClass(int32_t tokenClass)
{
    switch (tokenClass)
    {
    case kTokenTexture:
    case kTokenEmitterName:
    case kTokenMeshName:
    case kTokenType:
    case kTokenInherited:
    case kTokenCelAnimate:
    case kTokenBurst:
    case kTokenEmissionBoost:
    case kTokenCollisionCheck:
    case kTokenBooleanProperty:
    case kTokenNumericProperty:
    case kTokenVectorProperty:
    case kTokenBlendProperty:
        return true;
    default:
        return false;
    }
}

bool IsEventStart(int32_t tokenClass)
{
    return tokenClass == kTokenFade || tokenClass == kTokenAt || tokenClass == kTokenInitial ||
           tokenClass == kTokenFinal;
}

bool IsEventWord(int32_t tokenClass)
{
    return tokenClass == kTokenScalarEvent || tokenClass == kTokenVectorEvent ||
           tokenClass == kTokenColorEvent;
}

// The StayAtEmitter refusal of the kinds that move a particle by themselves; null for the others.
const char* StayAtEmitterRefusal(int32_t kind)
{
    switch (kind)
    {
    case kParticleEventVelocityX:
        return "Cannot have velocityX event when StayAtEmitter is true!";
    case kParticleEventVelocityY:
        return "Cannot have velocityY event when StayAtEmitter is true!";
    case kParticleEventVelocityZ:
        return "Cannot have velocityZ event when StayAtEmitter is true!";
    case kParticleEventVelocity:
        return "Cannot have velocity event when StayAtEmitter is true!";
    case kParticleEventThrust:
        return "Cannot have thrust event when StayAtEmitter is true!";
    default:
        return nullptr;
    }
}

// The truncation of a float to a 32-bit integer, wrapping as the 64-bit value does.
uint32_t TruncateToU32(float value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(TruncateScriptNumber(value)));
}
} // namespace

ParticleScriptCompiler::ParticleScriptCompiler(const std::vector<ParticleToken>& tokens, Emitter& emitter)
    : m_tokens(tokens), m_cursor(tokens), m_emitter(emitter)
{
}

bool ParticleScriptCompiler::Compile()
{
    if (m_tokens.size() < 2)
    {
        return m_cursor.Fail("This script is too small to be valid.");
    }
    if (!m_cursor.Expect(kTokenParticleSystem, "First word must be ParticleSystem"))
    {
        return false;
    }
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenString, "Must name particle system"))
    {
        return false;
    }
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenNumber, "Must have version number"))
    {
        return false;
    }
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenOpenBrace, "Missing opening brace for ParticleSystem block"))
    {
        return false;
    }
    m_cursor.Advance();
    for (;;)
    {
        if (m_cursor.AtEnd())
        {
            return m_cursor.Fail(kEndOfScriptMessage);
        }
        if (m_cursor.CurrentClass() == kTokenCloseBrace)
        {
            // Whatever follows the block is not read.
            m_cursor.Advance();
            return true;
        }
        if (!ReadSystemStatement())
        {
            return false;
        }
    }
}

bool ParticleScriptCompiler::ReadSystemStatement()
{
    switch (m_cursor.CurrentClass())
    {
    case kTokenEventSequence:
        return ReadSequence();
    case kTokenMinEmitTime:
    {
        ParticleRange range;
        if (!ReadEquals() || !m_cursor.ReadNumberRange(range))
        {
            return false;
        }
        m_emitter.SetMinimumEmitTime(range);
        return true;
    }
    case kTokenLocationOnly:
    {
        bool locationOnly = false;
        if (!ReadEquals() || !m_cursor.ReadBoolean(locationOnly))
        {
            return false;
        }
        m_emitter.SetLocationOnly(locationOnly);
        return true;
    }
    default:
        return FailUnexpected("Particle System");
    }
}

bool ParticleScriptCompiler::ReadSequence()
{
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenString, "Must name particle sequence block!"))
    {
        return false;
    }
    const std::string name = m_cursor.Current().text;
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenOpenBrace, "Expected opening brace for particle sequence block!"))
    {
        return false;
    }
    m_cursor.Advance();
    ParticleEventSequencePtr sequence = new ParticleEventSequence;
    sequence->EditSettings().name = name;
    m_emitter.AddSequence(sequence);
    for (;;)
    {
        if (m_cursor.AtEnd())
        {
            return m_cursor.Fail(kEndOfScriptMessage);
        }
        const int32_t tokenClass = m_cursor.CurrentClass();
        if (tokenClass == kTokenCloseBrace)
        {
            sequence->Finish();
            m_cursor.Advance();
            return true;
        }
        bool read = false;
        if (IsPropertyClass(tokenClass))
        {
            read = sequence->HasEvents()
                       ? m_cursor.Fail("Cannot specify any sequence properties after specifying events.")
                       : ReadProperty(*sequence);
        }
        else if (IsEventStart(tokenClass))
        {
            read = ReadEvent(*sequence);
        }
        else
        {
            read = FailUnexpected("Sequence");
        }
        if (!read)
        {
            return false;
        }
    }
}

bool ParticleScriptCompiler::ReadProperty(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    switch (m_cursor.CurrentClass())
    {
    case kTokenTexture:
        return ReadResourceName(sequence, "Expected filename after texture sequence property.");
    case kTokenEmitterName:
        return ReadResourceName(sequence, "Expected emitter name after Emitter sequence property.");
    case kTokenMeshName:
        return ReadResourceName(sequence, "Expected mesh name after Mesh sequence property.");
    case kTokenType:
        return ReadEquals() && m_cursor.ReadParticleType(settings.particleType);
    case kTokenInherited:
        if (settings.HasFlag(kSequenceLocal))
        {
            return m_cursor.Fail("Cannot have inherited velocity if Local is true!");
        }
        return ReadEquals() && m_cursor.ReadVector(settings.inheritedVelocity);
    case kTokenCelAnimate:
        if (!ReadEquals() || !m_cursor.ReadCelSetup(settings.celSetup))
        {
            return false;
        }
        settings.SetFlag(kSequenceCelAnimation, true);
        if (settings.celSetup.loops)
        {
            settings.SetFlag(kSequenceCelAnimationLoops, true);
        }
        return true;
    case kTokenBurst:
        return ReadEquals() && m_cursor.ReadIntRange(settings.burst);
    case kTokenEmissionBoost:
        if (!ReadEquals() || !m_cursor.ReadNumberRange(settings.emissionBoost))
        {
            return false;
        }
        settings.SetFlag(kSequenceEmissionBoost, true);
        return true;
    case kTokenCollisionCheck:
        if (!ReadEquals() || !m_cursor.ReadCollision(settings.collision))
        {
            return false;
        }
        settings.SetFlag(kSequenceCollision, true);
        settings.SetFlag(settings.collision.mode == kCollisionStop      ? kSequenceCollisionStop
                         : settings.collision.mode == kCollisionReflect ? kSequenceCollisionReflect
                                                                        : kSequenceCollisionUnknownMode,
                         true);
        return true;
    case kTokenBooleanProperty:
        return ReadBooleanProperty(sequence);
    case kTokenNumericProperty:
        return ReadNumericProperty(sequence);
    case kTokenVectorProperty:
        return ReadVectorProperty(sequence);
    default:
        return ReadBlendProperty(sequence);
    }
}

bool ParticleScriptCompiler::ReadResourceName(ParticleEventSequence& sequence, const char* message)
{
    if (!ReadEquals() || !m_cursor.Expect(kTokenString, message))
    {
        return false;
    }
    std::string name;
    for (const char c : m_cursor.Current().text)
    {
        if (c != '"')
        {
            name.push_back(c);
        }
    }
    sequence.EditSettings().resourceName = std::move(name);
    m_cursor.Advance();
    return true;
}

bool ParticleScriptCompiler::ReadBooleanProperty(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    const std::string word = m_cursor.Current().text;
    bool value = false;
    if (!ReadEquals("Expected equals sign after boolean property!") || !m_cursor.ReadBoolean(value))
    {
        return false;
    }
    uint32_t flag = kSequenceLocal;
    if (ContainsKeyword(word, "STAYATEMITTER"))
    {
        if (settings.HasFlag(kSequenceLocal))
        {
            return m_cursor.Fail("Cannot have StayAtEmitter if Local is true!");
        }
        flag = kSequenceStayAtEmitter;
    }
    else if (ContainsKeyword(word, "CENTERED"))
    {
        flag = kSequenceCentered;
    }
    else if (ContainsKeyword(word, "SORT"))
    {
        flag = kSequenceSort;
    }
    else if (settings.HasFlag(kSequenceStayAtEmitter))
    {
        return m_cursor.Fail("Cannot have Local if StayAtEmitter is true!");
    }
    settings.SetFlag(flag, value);
    return true;
}

bool ParticleScriptCompiler::ReadNumericProperty(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    const std::string word = m_cursor.Current().text;
    ParticleRange range;
    if (!ReadEquals() || !m_cursor.ReadNumberRange(range))
    {
        return false;
    }
    if (ContainsKeyword(word, "EMITRATE"))
    {
        settings.emitRate = range;
    }
    else if (ContainsKeyword(word, "LIFETIME"))
    {
        settings.lifetime = range;
    }
    else if (ContainsKeyword(word, "NUMPARTICLES"))
    {
        settings.particleLimit = static_cast<uint16_t>(TruncateToU32(range.maximum));
    }
    else if (ContainsKeyword(word, "LOOPS"))
    {
        settings.loops = static_cast<int32_t>(TruncateToU32(range.maximum));
    }
    else if (ContainsKeyword(word, "SCALEMULTIPLIER"))
    {
        settings.scaleMultiplier = range.maximum;
        settings.SetFlag(kSequenceScaleMultiplier, true);
    }
    else
    {
        settings.velocityMultiplier = range.maximum;
        settings.SetFlag(kSequenceVelocityMultiplier, true);
    }
    return true;
}

bool ParticleScriptCompiler::ReadVectorProperty(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    const std::string word = m_cursor.Current().text;
    ParticleVectorRange range;
    if (!ReadEquals() || !m_cursor.ReadVector(range))
    {
        return false;
    }
    if (ContainsKeyword(word, "GRAVITY"))
    {
        settings.gravity = range;
        return true;
    }
    const bool location = ContainsKeyword(word, "CHAOSLOCATION");
    if (!location && !ContainsKeyword(word, "CHAOSVELOCITY"))
    {
        return m_cursor.Fail("Unknown sequence vector property!");
    }
    if (settings.HasFlag(kSequenceStayAtEmitter))
    {
        return m_cursor.Fail("Cannot have ChaosLocation event when StayAtEmitter is true!");
    }
    (location ? settings.chaosLocation : settings.chaosVelocity) = range;
    return true;
}

bool ParticleScriptCompiler::ReadBlendProperty(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    const bool source = ContainsKeyword(m_cursor.Current().text, "SOURCEBLENDMODE");
    return ReadEquals() &&
           m_cursor.ReadBlendMode(source ? settings.sourceBlendMode : settings.destinationBlendMode);
}

bool ParticleScriptCompiler::ReadEvent(ParticleEventSequence& sequence)
{
    ParticleSequenceSettings& settings = sequence.EditSettings();
    bool fade = false;
    if (m_cursor.CurrentClass() == kTokenFade)
    {
        m_cursor.Advance();
        if (!m_cursor.Expect(kTokenSo, "Expecting \"so\" after \"fade\"."))
        {
            return false;
        }
        fade = true;
        m_cursor.Advance();
    }
    ParticleRange time;
    switch (m_cursor.CurrentClass())
    {
    case kTokenAt:
        m_cursor.Advance();
        if (!m_cursor.ReadNumberRange(time))
        {
            return false;
        }
        break;
    case kTokenInitial:
        if (fade)
        {
            return m_cursor.Fail("Cannot use \"fade so\" modifier on \"initial\" times.");
        }
        m_cursor.Advance();
        break;
    case kTokenFinal:
        time.minimum = time.maximum = settings.lifetime.maximum;
        m_cursor.Advance();
        break;
    default:
        return m_cursor.FailHere(
            "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"");
    }
    if (m_cursor.AtEnd() || !IsEventWord(m_cursor.CurrentClass()))
    {
        return m_cursor.FailHere("Expecting particle property after time specifier!");
    }
    const int32_t kind = FindParticleEventKind(m_cursor.Current().text);
    if (settings.HasFlag(kSequenceStayAtEmitter))
    {
        if (const char* refusal = StayAtEmitterRefusal(kind))
        {
            return m_cursor.Fail(refusal);
        }
    }
    try
    {
        std::unique_ptr<ParticleEvent> event = CreateParticleEvent(kind);
        if (event == nullptr)
        {
            return m_cursor.Fail("Unknown event type, or there was an error creating this event.");
        }
        if (kind == kParticleEventThrust)
        {
            settings.SetFlag(kSequenceThrust, true);
        }
        else if (kind == kParticleEventRotation)
        {
            settings.SetFlag(kSequenceRotation, true);
        }
        if (fade && !event->CanFade())
        {
            return m_cursor.Fail("Fading is not supported on this event.");
        }
        if (!event->Parse(m_cursor, sequence))
        {
            return false;
        }
        event->SetTimeRange(time);
        event->SetFadeTarget(fade);
        sequence.AddEvent(std::move(event));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return m_cursor.Fail("Unhandled exception creating event!");
    }
}

bool ParticleScriptCompiler::ReadEquals(const char* message)
{
    m_cursor.Advance();
    if (!m_cursor.Expect(kTokenEquals, message))
    {
        return false;
    }
    m_cursor.Advance();
    return true;
}

bool ParticleScriptCompiler::FailUnexpected(const char* block)
{
    char text[256];
    std::snprintf(text, sizeof text, "Unexpected \"%s\" in %s Block!", m_cursor.Current().text.c_str(),
                  block);
    return m_cursor.Fail(text);
}
