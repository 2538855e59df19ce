// Reads stored effect definitions (a u32 kind, then the body its registered factory reads) for
// the collection, animation and object definition readers, and the shared shapes that nest
// them: definition lists, definition maps and whole collections.
#pragma once

#include "world/definitions/IQMEffectDefinition.h"

#include <cstdint>
#include <memory>

class Blob;
class BinaryQMEffectDefinitionCollection;

// Records nest through lists, maps and round robins; deeper nesting than this fails.
constexpr uint32_t kMaxEffectNesting = 32;

// An empty pointer when the kind has no registered factory, the nesting is too deep or the
// block is missing (each clears ok). A read past the block's end clears ok (never sets it) and
// leaves the cursor there. An unsupported body is not skipped: records carry no length.
std::shared_ptr<IQMEffectDefinition> ReadEffectDefinition(const std::shared_ptr<Blob>& block,
                                                          uint32_t& cursor, bool& ok);

// u32 count, then that many records, appended to `list` in order; empty results are left out.
// Reading stops early once a record consumes no bytes (the block has ended).
void ReadEffectDefinitionList(QMEffectDefinitionList& list, const std::shared_ptr<Blob>& block,
                              uint32_t& cursor, bool& ok);

// u32 count, then {u32 key; definition list} entries; a repeated key replaces the earlier list.
void ReadEffectDefinitionMap(QMEffectDefinitionMap& map, const std::shared_ptr<Blob>& block, uint32_t& cursor,
                             bool& ok);

// u32 count, then that many records; every result is appended, empty ones too, so a
// definition's index is its position in the record.
std::shared_ptr<BinaryQMEffectDefinitionCollection>
ReadEffectDefinitionCollection(const std::shared_ptr<Blob>& block, uint32_t& cursor, bool& ok);
