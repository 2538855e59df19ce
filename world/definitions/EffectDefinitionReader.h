// Reads one stored effect definition (its u32 kind, then the body its factory reads) from a
// record, for the collection, animation and object definition readers.
#pragma once

#include <cstdint>
#include <memory>

class Blob;
class IQMEffectDefinition;

// An empty pointer when the kind has no registered factory or the body could not be read;
// a read past the block's end clears ok (never sets it) and leaves the cursor there.
std::shared_ptr<IQMEffectDefinition> ReadEffectDefinition(const std::shared_ptr<Blob>& block, uint32_t& cursor,
                                                          bool& ok);
