// The interface of every effect factory: whether it reads a stored kind, and the reading of the
// record body that follows the kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Blob;
class IQMEffectDefinition;

class QMGenericEffectFactory
{
public:
    virtual bool CanRead(uint32_t kind) const
    {
        (void)kind;
        return false;
    }
    // The test of a creation path keyed by name that no factory offers.
    virtual bool AcceptsName(const std::string& name) const
    {
        (void)name;
        return false;
    }
    // Reads the body after the kind; the result may be set even when ok was cleared.
    virtual void Read(std::shared_ptr<IQMEffectDefinition>& out, const std::shared_ptr<Blob>& block,
                      uint32_t& cursor, bool& ok)
    {
        (void)block;
        (void)cursor;
        (void)ok;
        out.reset();
    }
    virtual std::shared_ptr<IQMEffectDefinition> CreateFromNamed(const std::string& name)
    {
        (void)name;
        return nullptr;
    }
    virtual ~QMGenericEffectFactory() = default;
};
