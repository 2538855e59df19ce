// The particle script's tokenizer and its keyword classifier.
#include "effects/particles/ParticleScriptTokenizer.h"

#include <array>

namespace
{
struct KeywordClass
{
    const char* keyword;
    int32_t tokenClass;
};

// Searched in this order by containment, so a longer keyword comes before the shorter ones it
// holds (SCALEMULTIPLIER before SCALE, EMITTERNAME before EMITTER, ALPHA_ before ALPHA).
constexpr std::array kKeywordsBeforeWholeWords{
    KeywordClass{"STAYATEMITTER", kTokenBooleanProperty},
    KeywordClass{"CENTERED", kTokenBooleanProperty},
    KeywordClass{"SORT", kTokenBooleanProperty},
    KeywordClass{"LOCAL", kTokenBooleanProperty},
    KeywordClass{"PARTICLESYSTEM", kTokenParticleSystem},
    KeywordClass{"EVENTSEQUENCE", kTokenEventSequence},
    KeywordClass{"RANDOM", kTokenRandom},
    KeywordClass{"XYZ", kTokenXYZ},
    KeywordClass{"RGBA", kTokenRGBA},
    KeywordClass{"FADE", kTokenFade},
    KeywordClass{"CELSETUP", kTokenCelSetup},
    KeywordClass{"INITIAL", kTokenInitial},
    KeywordClass{"FINAL", kTokenFinal},
    KeywordClass{"TEXTURE", kTokenTexture},
    KeywordClass{"TYPE", kTokenType},
    KeywordClass{"INHERITED", kTokenInherited},
    KeywordClass{"EMITTERNAME", kTokenEmitterName},
    KeywordClass{"MESHNAME", kTokenMeshName},
    KeywordClass{"CELANIMATE", kTokenCelAnimate},
    KeywordClass{"BURST", kTokenBurst},
    KeywordClass{"EMISSIONBOOST", kTokenEmissionBoost},
    KeywordClass{"COLLISIONCHECK", kTokenCollisionCheck},
    KeywordClass{"POINT", kTokenParticleType},
    KeywordClass{"MESH", kTokenParticleType},
    KeywordClass{"BILLBOARD", kTokenParticleType},
    KeywordClass{"EMITTER", kTokenParticleType},
    KeywordClass{"LIGHT", kTokenParticleType},
    KeywordClass{"TEST", kTokenParticleType},
    KeywordClass{"AXIAL", kTokenParticleType},
};

constexpr std::array kKeywordsAfterWholeWords{
    KeywordClass{"ALPHA_", kTokenBlendMode},
    KeywordClass{"SOURCEBLENDMODE", kTokenBlendProperty},
    KeywordClass{"DESTBLENDMODE", kTokenBlendProperty},
    KeywordClass{"GRAVITY", kTokenVectorProperty},
    KeywordClass{"EMITRADIUS", kTokenVectorProperty},
    KeywordClass{"CHAOSLOCATION", kTokenVectorProperty},
    KeywordClass{"CHAOSVELOCITY", kTokenVectorProperty},
    KeywordClass{"LIFETIME", kTokenNumericProperty},
    KeywordClass{"EMITRATE", kTokenNumericProperty},
    KeywordClass{"NUMPARTICLES", kTokenNumericProperty},
    KeywordClass{"SCALEMULTIPLIER", kTokenNumericProperty},
    KeywordClass{"VELOCITYMULTIPLIER", kTokenNumericProperty},
    KeywordClass{"LOOPS", kTokenNumericProperty},
    KeywordClass{"MINEMITTIME", kTokenMinEmitTime},
    KeywordClass{"LOCATIONONLY", kTokenLocationOnly},
    KeywordClass{"SCALE", kTokenScalarEvent},
    KeywordClass{"EVENTTIMER", kTokenScalarEvent},
    KeywordClass{"THRUST", kTokenScalarEvent},
    KeywordClass{"LENGTH", kTokenScalarEvent},
    KeywordClass{"ALPHA", kTokenScalarEvent},
    KeywordClass{"VELOCITY", kTokenVectorEvent},
    KeywordClass{"ROTATION", kTokenVectorEvent},
    KeywordClass{"COLOR", kTokenColorEvent},
};

bool IsScriptSpace(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool IsSingleCharacterToken(unsigned char byte)
{
    return byte == '(' || byte == ')' || byte == ',' || byte == '{' || byte == '}';
}

char UpperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int32_t ClassOfFirstByte(char first)
{
    if ((first >= '0' && first <= '9') || first == '-')
    {
        return kTokenNumber;
    }
    switch (first)
    {
    case '=':
        return kTokenEquals;
    case ',':
        return kTokenComma;
    case '(':
        return kTokenOpenParen;
    case ')':
        return kTokenCloseParen;
    case '{':
        return kTokenOpenBrace;
    case '}':
        return kTokenCloseBrace;
    case '"':
        return kTokenString;
    default:
        return kTokenEnd;
    }
}

class ScriptCutter
{
public:
    ScriptCutter(const char* text, size_t length, std::vector<ParticleToken>& tokens)
        : m_text(text), m_length(length), m_tokens(tokens)
    {
    }

    void Run()
    {
        for (m_at = 0; m_at < m_length && m_text[m_at] != '\0'; ++m_at)
        {
            const auto byte = static_cast<unsigned char>(m_text[m_at]);
            switch (m_state)
            {
            case State::kBetween:
                Between(byte);
                break;
            case State::kWord:
                InWord(byte);
                break;
            case State::kString:
                m_pending.push_back(static_cast<char>(byte));
                if (byte == '"')
                {
                    Emit();
                    m_state = State::kBetween;
                }
                break;
            case State::kComment:
                if (byte == '\n')
                {
                    m_state = State::kBetween;
                }
                break;
            }
        }
        Emit();
    }

private:
    enum class State
    {
        kBetween,
        kWord,
        kString,
        kComment
    };

    bool StartsComment() const { return m_at + 1 < m_length && m_text[m_at + 1] == '/'; }

    void Between(unsigned char byte)
    {
        const bool afterSingle = m_afterSingle;
        m_afterSingle = false;
        if (IsScriptSpace(byte) || ((byte & 0x80) != 0 && !afterSingle))
        {
            return;
        }
        if (byte == '/' && StartsComment())
        {
            m_state = State::kComment;
            ++m_at;
            return;
        }
        if (byte == '"')
        {
            m_pending.assign(1, '"');
            m_state = State::kString;
            return;
        }
        if (IsSingleCharacterToken(byte) || byte == '/')
        {
            EmitSingle(byte);
            return;
        }
        m_pending.assign(1, static_cast<char>(byte));
        m_state = State::kWord;
    }

    void InWord(unsigned char byte)
    {
        if (IsScriptSpace(byte))
        {
            Emit();
            m_state = State::kBetween;
            return;
        }
        if (byte == '/' && StartsComment())
        {
            Emit();
            m_state = State::kComment;
            ++m_at;
            return;
        }
        if (IsSingleCharacterToken(byte) || byte == '/')
        {
            Emit();
            m_state = State::kBetween;
            EmitSingle(byte);
            return;
        }
        if (byte == '"')
        {
            Emit();
            m_pending.assign(1, '"');
            m_state = State::kString;
            return;
        }
        m_pending.push_back(static_cast<char>(byte));
    }

    void EmitSingle(unsigned char byte)
    {
        m_pending.assign(1, static_cast<char>(byte));
        Emit();
        m_afterSingle = true;
    }

    void Emit()
    {
        if (m_pending.empty())
        {
            return;
        }
        ParticleToken& token = m_tokens.emplace_back();
        token.text.swap(m_pending);
        token.tokenClass = ClassifyParticleToken(token.text);
        m_pending.clear();
    }

    const char* m_text;
    size_t m_length;
    std::vector<ParticleToken>& m_tokens;
    size_t m_at = 0;
    State m_state = State::kBetween;
    bool m_afterSingle = false;
    std::string m_pending;
};
} // namespace

int32_t ClassifyParticleToken(std::string& text)
{
    if (text.empty())
    {
        return kTokenOther;
    }
    if (const int32_t byFirst = ClassOfFirstByte(text[0]); byFirst != kTokenEnd)
    {
        return byFirst;
    }
    for (char& c : text)
    {
        c = UpperCase(c);
    }
    for (const KeywordClass& entry : kKeywordsBeforeWholeWords)
    {
        if (ContainsKeyword(text, entry.keyword))
        {
            return entry.tokenClass;
        }
    }
    if (text == "SO")
    {
        return kTokenSo;
    }
    if (text == "AT")
    {
        return kTokenAt;
    }
    for (const KeywordClass& entry : kKeywordsAfterWholeWords)
    {
        if (ContainsKeyword(text, entry.keyword))
        {
            return entry.tokenClass;
        }
    }
    return kTokenOther;
}

void TokenizeParticleScript(const char* text, size_t length, std::vector<ParticleToken>& tokens)
{
    if (text == nullptr)
    {
        return;
    }
    ScriptCutter(text, length, tokens).Run();
}
