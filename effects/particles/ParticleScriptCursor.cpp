// Reading the particle script's value forms at the compiler's cursor.
#include "effects/particles/ParticleScriptCursor.h"

#include "core/text/StringParse.h"
#include "effects/particles/ParticleRange.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace
{
const ParticleToken kEndToken{std::string(), kTokenEnd};

struct NamedValue
{
    const char* name;
    int32_t value;
};

// In the order they are searched: a word must be exactly one of the names.
constexpr std::array kBlendModes{
    NamedValue{"ALPHA_ZERO", 1},         NamedValue{"ALPHA_ONE", 0},
    NamedValue{"ALPHA_SRCCOLOR", 2},     NamedValue{"ALPHA_INVSRCCOLOR", 3},
    NamedValue{"ALPHA_SRCALPHA", 6},     NamedValue{"ALPHA_INVSRCALPHA", 7},
    NamedValue{"ALPHA_DESTALPHA", 8},    NamedValue{"ALPHA_INVDESTALPHA", 9},
    NamedValue{"ALPHA_DESTCOLOR", 4},    NamedValue{"ALPHA_INVDESTCOLOR", 5},
    NamedValue{"ALPHA_SRCALPHASAT", 10},
};

// In the order they are tested, by containment.
constexpr std::array kParticleTypes{
    NamedValue{"POINT", 1}, NamedValue{"MESH", 2},    NamedValue{"LIGHT", 6}, NamedValue{"BILLBOARD", 3},
    NamedValue{"AXIAL", 5}, NamedValue{"EMITTER", 4}, NamedValue{"TEST", 8},
};

uint32_t ParseScriptInteger(const std::string& text)
{
    return static_cast<uint32_t>(ParseInt64(text.c_str())) & 0xFFFFu;
}
} // namespace

float ParseScriptNumber(const std::string& text)
{
    return static_cast<float>(ParseFloat(text.c_str()));
}

int64_t TruncateScriptNumber(float value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 9.2233720368547758e18f)
    {
        return INT64_MAX;
    }
    if (value <= -9.2233720368547758e18f)
    {
        return INT64_MIN;
    }
    return static_cast<int64_t>(value);
}

const ParticleToken& ParticleScriptCursor::Current() const
{
    return AtEnd() ? kEndToken : m_tokens[m_at];
}

void ParticleScriptCursor::Advance()
{
    if (!AtEnd())
    {
        ++m_at;
    }
}

bool ParticleScriptCursor::Expect(int32_t tokenClass, const char* message)
{
    if (!AtEnd() && CurrentClass() == tokenClass)
    {
        return true;
    }
    return FailHere(message);
}

bool ParticleScriptCursor::Fail(std::string message)
{
    m_error = std::move(message);
    return false;
}

bool ParticleScriptCursor::ReadRangeTokens(const ParticleToken*& first, const ParticleToken*& second)
{
    if (CurrentClass() == kTokenNumber)
    {
        first = second = &Current();
        Advance();
        return true;
    }
    if (CurrentClass() != kTokenRandom)
    {
        return FailHere("Expecting either Random(...) or a number value.");
    }
    Advance();
    if (!Expect(kTokenOpenParen, "Expecting opening paren after Random keyword."))
    {
        return false;
    }
    Advance();
    if (!Expect(kTokenNumber, "Expecting first number within Random(...)."))
    {
        return false;
    }
    first = &Current();
    Advance();
    if (!Expect(kTokenComma, "Expecting comma within Random(...)."))
    {
        return false;
    }
    Advance();
    if (!Expect(kTokenNumber, "Expecting second number within Random(...)."))
    {
        return false;
    }
    second = &Current();
    Advance();
    if (!Expect(kTokenCloseParen, "Missing closing paren on Random(...)."))
    {
        return false;
    }
    Advance();
    return true;
}

bool ParticleScriptCursor::ReadNumberRange(ParticleRange& range)
{
    const ParticleToken* first = nullptr;
    const ParticleToken* second = nullptr;
    if (!ReadRangeTokens(first, second))
    {
        return false;
    }
    range.minimum = ParseScriptNumber(first->text);
    range.maximum = ParseScriptNumber(second->text);
    return true;
}

bool ParticleScriptCursor::ReadIntRange(ParticleIntRange& range)
{
    const ParticleToken* first = nullptr;
    const ParticleToken* second = nullptr;
    if (!ReadRangeTokens(first, second))
    {
        return false;
    }
    range.minimum = ParseScriptInteger(first->text);
    range.maximum = ParseScriptInteger(second->text);
    return true;
}

bool ParticleScriptCursor::ReadRangeList(const ParticleRangeListForm& form, ParticleRange* parts,
                                         size_t count)
{
    if (!Expect(form.keyword, form.keywordMessage))
    {
        return false;
    }
    Advance();
    if (!Expect(kTokenOpenParen, form.openMessage))
    {
        return false;
    }
    Advance();
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            if (!Expect(kTokenComma, form.commaMessage))
            {
                return false;
            }
            Advance();
        }
        if (!ReadNumberRange(parts[i]))
        {
            return false;
        }
    }
    if (!Expect(kTokenCloseParen, form.closeMessage))
    {
        return false;
    }
    Advance();
    return true;
}

bool ParticleScriptCursor::ReadVector(ParticleVectorRange& range)
{
    static constexpr ParticleRangeListForm kForm{kTokenXYZ, "Expecting XYZ(...)!", "Expecting ( after XYZ!",
                                                 "Vector components must be separated by a comma.",
                                                 "Expecting ) to close vector."};
    std::array<ParticleRange, 3> parts;
    if (!ReadRangeList(kForm, parts.data(), parts.size()))
    {
        return false;
    }
    range.minimum = {parts[0].minimum, parts[1].minimum, parts[2].minimum};
    range.maximum = {parts[0].maximum, parts[1].maximum, parts[2].maximum};
    return true;
}

bool ParticleScriptCursor::ReadColor(ParticleColorRange& range)
{
    static constexpr ParticleRangeListForm kForm{
        kTokenRGBA, "Expecting RGBA(...)!", "Expecting ( after RGBA!",
        "Color components must be separated by a comma.", "Expecting ) to close vector."};
    std::array<ParticleRange, 4> parts;
    if (!ReadRangeList(kForm, parts.data(), parts.size()))
    {
        return false;
    }
    range.minimum = {parts[0].minimum, parts[1].minimum, parts[2].minimum, parts[3].minimum};
    range.maximum = {parts[0].maximum, parts[1].maximum, parts[2].maximum, parts[3].maximum};
    return true;
}

bool ParticleScriptCursor::ReadCelSetup(ParticleCelSetup& setup)
{
    static constexpr ParticleRangeListForm kForm{
        kTokenCelSetup, "Expecting CELSETUP(...)!", "Expecting ( after CELSETUP!",
        "cel components must be separated by a comma.", "Expecting ) to close cel setup."};
    std::array<ParticleRange, 7> parts;
    if (!ReadRangeList(kForm, parts.data(), parts.size()))
    {
        return false;
    }
    setup.celCount = static_cast<uint16_t>(TruncateScriptNumber(parts[0].minimum));
    setup.celWidth = parts[1].minimum;
    setup.celHeight = parts[2].minimum;
    setup.columns = static_cast<uint8_t>(TruncateScriptNumber(parts[3].minimum));
    setup.fifth = static_cast<uint8_t>(TruncateScriptNumber(parts[4].minimum));
    setup.framesPerSecond = parts[5].minimum;
    setup.loops = parts[6].minimum > 0.0f;
    return true;
}

bool ParticleScriptCursor::ReadCollision(ParticleCollisionSetup& setup)
{
    if (!Expect(kTokenOpenParen, "Expecting ( after COLLISIONCHECK!"))
    {
        return false;
    }
    Advance();
    if (AtEnd())
    {
        return Fail(kEndOfScriptMessage);
    }
    const std::string& word = Current().text;
    setup.mode = ContainsKeyword(word, "STOP")      ? kCollisionStop
                 : ContainsKeyword(word, "REFLECT") ? kCollisionReflect
                                                    : kCollisionNone;
    Advance();
    if (!Expect(kTokenComma, "Collision components must be separated by a comma."))
    {
        return false;
    }
    Advance();
    if (!ReadNumberRange(setup.absorption))
    {
        return false;
    }
    if (!Expect(kTokenCloseParen, "Expecting ) to Collision velocity absorbtion."))
    {
        return false;
    }
    Advance();
    return true;
}

bool ParticleScriptCursor::ReadBoolean(bool& value)
{
    if (AtEnd())
    {
        return Fail(kEndOfScriptMessage);
    }
    const std::string_view text = Current().text;
    const auto holdsAny = [text](std::string_view letters)
    { return text.find_first_of(letters) != std::string_view::npos; };
    if (holdsAny("1TY"))
    {
        value = true;
    }
    else if (holdsAny("0FN"))
    {
        value = false;
    }
    else
    {
        return Fail("Expecting value boolean (true/false/yes/no/0/1 after boolean property!");
    }
    Advance();
    return true;
}

bool ParticleScriptCursor::ReadParticleType(int32_t& type)
{
    if (!Expect(kTokenParticleType, kParticleTypeMessage))
    {
        return false;
    }
    for (const NamedValue& entry : kParticleTypes)
    {
        if (ContainsKeyword(Current().text, entry.name))
        {
            type = entry.value;
            Advance();
            return true;
        }
    }
    return Fail(kParticleTypeMessage);
}

bool ParticleScriptCursor::ReadBlendMode(int32_t& mode)
{
    if (!Expect(kTokenBlendMode, kBlendModeMessage))
    {
        return false;
    }
    for (const NamedValue& entry : kBlendModes)
    {
        if (Current().text == entry.name)
        {
            mode = entry.value;
            Advance();
            return true;
        }
    }
    return Fail(kBlendModeMessage);
}
