// The engine's output for named per-frame values: the engine and the game hand values to an
// installed module, which collects or prints them; the module is told when a frame ends.
#pragma once

#include "engine/core/NiRefObject.h"

class NiMetricsOutputModule : public NiRefObject
{
public:
    // A value and its name as one record.
    struct Value
    {
        const char* m_name = nullptr;
        float m_value = 0.0f;
    };

    virtual void AddValue(const char* name, float value) = 0;
    // Timed events; modules that do not time anything ignore them.
    virtual void AddEvent(const char* /*name*/, float /*value*/) {}
    virtual void AddImmediateValue(const Value& value) { AddValue(value.m_name, value.m_value); }
    virtual void AddImmediateValue(const char* name, float value) { AddValue(name, value); }
    virtual void Update() = 0;
};
