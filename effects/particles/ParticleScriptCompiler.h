// The grammar of particle scripts: the ParticleSystem block with its emitter-wide settings and
// event sequences, each sequence's properties and event statements. It fills an emitter and
// stops at the first error, whose message it keeps.
#pragma once

#include "effects/particles/ParticleScriptCursor.h"

#include <cstdint>
#include <string>
#include <vector>

class Emitter;
class ParticleEventSequence;

class ParticleScriptCompiler
{
public:
    ParticleScriptCompiler(const std::vector<ParticleToken>& tokens, Emitter& emitter);
    ParticleScriptCompiler(const ParticleScriptCompiler&) = delete;
    ParticleScriptCompiler& operator=(const ParticleScriptCompiler&) = delete;

    // False at the first error: GetError tells which. The emitter then holds what was read
    // before it.
    bool Compile();
    const std::string& GetError() const { return m_cursor.GetError(); }

private:
    bool ReadSystemStatement();
    bool ReadSequence();
    bool ReadProperty(ParticleEventSequence& sequence);
    bool ReadResourceName(ParticleEventSequence& sequence, const char* message);
    bool ReadBooleanProperty(ParticleEventSequence& sequence);
    bool ReadNumericProperty(ParticleEventSequence& sequence);
    bool ReadVectorProperty(ParticleEventSequence& sequence);
    bool ReadBlendProperty(ParticleEventSequence& sequence);
    bool ReadEvent(ParticleEventSequence& sequence);
    // Moves past the keyword and the "=" after it.
    bool ReadEquals(const char* message = "Expected equals sign!");
    // 'Unexpected "<token>" in <block> Block!', cut to 255 characters.
    bool FailUnexpected(const char* block);

    const std::vector<ParticleToken>& m_tokens;
    ParticleScriptCursor m_cursor;
    Emitter& m_emitter;
};
