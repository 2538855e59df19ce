// The particle script compiler's reading position in the token list, with the readers of the
// script's value forms (numbers, ranges, vectors, colours, cel and collision set-ups, booleans,
// particle types and blend modes). A failed read records the one error message of the
// compilation; past the last token every expectation fails with kEndOfScriptMessage.
#pragma once

#include "effects/particles/ParticleScriptTokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParticleCelSetup;
struct ParticleCollisionSetup;
struct ParticleColorRange;
struct ParticleIntRange;
struct ParticleRange;
struct ParticleVectorRange;

// A script that ends where a token is still required.
inline constexpr const char* kEndOfScriptMessage = "Unexpected end of script.";
inline constexpr const char* kBlendModeMessage = "Expecting alpha blend mode (ALPHA_ZERO, ALPHA_ONE, etc.).";
inline constexpr const char* kParticleTypeMessage =
    "Expecting particle type (point, mesh, axial, emitter, etc..).";

// The keyword, the parenthesis and the messages of a parenthesised list of number ranges.
struct ParticleRangeListForm
{
    int32_t keyword;
    const char* keywordMessage;
    const char* openMessage;
    const char* commaMessage;
    const char* closeMessage;
};

class ParticleScriptCursor
{
public:
    explicit ParticleScriptCursor(const std::vector<ParticleToken>& tokens) : m_tokens(tokens) {}
    ParticleScriptCursor(const ParticleScriptCursor&) = delete;
    ParticleScriptCursor& operator=(const ParticleScriptCursor&) = delete;

    bool AtEnd() const { return m_at >= m_tokens.size(); }
    // The token under the cursor; an empty one of class kTokenEnd past the last.
    const ParticleToken& Current() const;
    int32_t CurrentClass() const { return Current().tokenClass; }
    void Advance();

    // True when the token under the cursor has the class; else fails with the message (or with
    // kEndOfScriptMessage past the last token).
    bool Expect(int32_t tokenClass, const char* message);
    // Fails with the message, or with kEndOfScriptMessage past the last token.
    bool FailHere(const char* message) { return Fail(AtEnd() ? kEndOfScriptMessage : message); }
    // Records the message and returns false.
    bool Fail(std::string message);
    const std::string& GetError() const { return m_error; }

    // Each reader starts on the value's first token and ends on the token after it.
    // A number or Random(number, number).
    bool ReadNumberRange(ParticleRange& range);
    // As a number range; each bound is the number's integer text cut to its low 16 bits.
    bool ReadIntRange(ParticleIntRange& range);
    // XYZ(range, range, range).
    bool ReadVector(ParticleVectorRange& range);
    // RGBA(range, range, range, range).
    bool ReadColor(ParticleColorRange& range);
    // CELSETUP(seven ranges), of which the minimums are kept.
    bool ReadCelSetup(ParticleCelSetup& setup);
    // (STOP or REFLECT, range).
    bool ReadCollision(ParticleCollisionSetup& setup);
    // Any token: true when it holds 1, T or Y, else false when it holds 0, F or N.
    bool ReadBoolean(bool& value);
    // A particle-type word: POINT 1, MESH 2, LIGHT 6, BILLBOARD 3, AXIAL 5, EMITTER 4, TEST 8.
    bool ReadParticleType(int32_t& type);
    // One of the eleven ALPHA_ names, as the engine numbers its blend functions.
    bool ReadBlendMode(int32_t& mode);

private:
    // Reads the two bound tokens of a range: a number, or Random(number, number).
    bool ReadRangeTokens(const ParticleToken*& first, const ParticleToken*& second);
    // KEYWORD ( range , range ... ) with `count` ranges.
    bool ReadRangeList(const ParticleRangeListForm& form, ParticleRange* parts, size_t count);

    const std::vector<ParticleToken>& m_tokens;
    size_t m_at = 0;
    std::string m_error;
};

// The script's number conversion: a leading decimal number of the text, "." as the point.
float ParseScriptNumber(const std::string& text);
// A float cut toward zero to an integer of 64 bits (0 for not-a-number, clamped at the ends).
int64_t TruncateScriptNumber(float value);
