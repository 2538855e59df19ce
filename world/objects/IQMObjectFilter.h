// The object filters with which other subsystems collect sets of world objects from the object
// manager: any server object that can be selected, corpses, NPCs, NPC vendors and mobiles.
#pragma once

#include "world/objects/IQMObject.h"

class IQMObjectFilter
{
public:
    virtual ~IQMObjectFilter() = default;
    // The object may be null. Runs with the manager's object lock held: must not change the map.
    virtual bool Accept(const QMObjectPtr& object) = 0;
};

class QMDynamicFilter final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override;
};

class QMCorpseFilter final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override;
};

class QMNPCFilter final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override;
};

class QMNPCVendorFilter final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override;
};

class QMMobileFilter final : public IQMObjectFilter
{
public:
    bool Accept(const QMObjectPtr& object) override;
};
