// The load step that rebuilds the look-at, path and roll controllers of older files into
// transform controllers driving look-at and path interpolators.
#pragma once

class NiObject;
class NiStream;
class NiTimeController;

namespace NiOldControllerConversion
{
// Post-process entry: runs on every top-level object of a loaded file older than 10.1.0.104.
void ConvertOldControllers(NiStream& stream, NiObject* object);
void ConvertObjectTree(NiStream& stream, NiObject* object);
// Cycle, active and direction bits (0x01-0x10), frequency and key range; not the phase.
void CopyControllerTiming(NiTimeController* destination, const NiTimeController* source);
} // namespace NiOldControllerConversion
