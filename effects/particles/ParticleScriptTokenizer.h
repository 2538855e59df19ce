// Cuts a particle script (".ems") into tokens and classifies each one: punctuation and numbers by
// their first byte, words by the first keyword they contain, in a fixed order, after being
// upper-cased. Strings keep their quotes and their letters as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ParticleTokenClass : int32_t
{
    // Past the last token: never produced by the tokenizer.
    kTokenEnd = 0,
    kTokenNumber = 1,
    kTokenEquals = 2,
    kTokenComma = 3,
    kTokenOpenParen = 4,
    kTokenCloseParen = 5,
    kTokenOpenBrace = 6,
    kTokenCloseBrace = 7,
    kTokenString = 8,
    kTokenParticleSystem = 9,
    kTokenEventSequence = 10,
    kTokenRandom = 11,
    kTokenXYZ = 12,
    kTokenCelSetup = 13,
    kTokenRGBA = 14,
    kTokenTexture = 15,
    kTokenInherited = 16,
    kTokenType = 17,
    kTokenEmitterName = 19,
    kTokenMeshName = 20,
    kTokenCelAnimate = 21,
    kTokenBurst = 22,
    kTokenEmissionBoost = 23,
    kTokenCollisionCheck = 24,
    kTokenParticleType = 25,
    kTokenBlendMode = 26,
    kTokenMinEmitTime = 27,
    kTokenLocationOnly = 29,
    kTokenScalarEvent = 30,
    kTokenVectorEvent = 31,
    kTokenColorEvent = 32,
    kTokenFade = 33,
    kTokenSo = 34,
    kTokenAt = 35,
    kTokenInitial = 36,
    kTokenFinal = 37,
    kTokenBooleanProperty = 38,
    kTokenNumericProperty = 39,
    kTokenVectorProperty = 40,
    kTokenBlendProperty = 41,
    kTokenOther = 42
};

struct ParticleToken
{
    std::string text;
    int32_t tokenClass = kTokenOther;
};

// Reads `length` bytes of `text`, or up to a zero byte, into `tokens` (appended).
void TokenizeParticleScript(const char* text, size_t length, std::vector<ParticleToken>& tokens);

// The class of a token's text; a word's text is upper-cased in place first.
int32_t ClassifyParticleToken(std::string& text);

// Whether `text` contains `keyword`.
inline bool ContainsKeyword(std::string_view text, std::string_view keyword)
{
    return text.find(keyword) != std::string_view::npos;
}
