// Free accessors through which the rest of the client reads and changes mobile status values,
// and the notoriety rules of the targeting code. An object's mobile status is its status
// component when that is a mobile or player status; getters answer false without one.
#pragma once

#include <cstdint>
#include <memory>

class IQMObject;
class QMObjectComponentMobileStatus;
class QMObjectComponentObjectStatus;
struct QMMobileStatusBlock;

QMObjectComponentMobileStatus* FindMobileStatus(const std::shared_ptr<IQMObject>& object);
// The same for a status component already found (null for none or an item status).
QMObjectComponentMobileStatus* FindMobileStatus(QMObjectComponentObjectStatus* status);

// Null for a null object or one without a mobile status.
QMMobileStatusBlock* GetMobileStatus(const std::shared_ptr<IQMObject>& object);
bool GetMobileWarMode(int32_t& warMode, const std::shared_ptr<IQMObject>& object);
bool GetMobileWarAndFlying(int32_t& warMode, int32_t& flying, const std::shared_ptr<IQMObject>& object);
bool GetMobileRace(int32_t& race, const std::shared_ptr<IQMObject>& object);
bool GetMobileFlying(int32_t& flying, const std::shared_ptr<IQMObject>& object);
bool SetMobileWarMode(int32_t value, const std::shared_ptr<IQMObject>& object);
bool SetMobileFlying(int32_t value, const std::shared_ptr<IQMObject>& object);
// Only gargoyles fly, and only with flying animations enabled.
bool SetGargoyleFlying(bool value, const std::shared_ptr<IQMObject>& object);

// The mobile's notoriety; 4 for a corpse without mobile status; 0 otherwise.
uint8_t GetObjectNotoriety(uint64_t id);
// The same for an object whose mobile status (null for none) was already found.
uint8_t GetObjectNotoriety(const IQMObject& object, const QMMobileStatusBlock* status);
void SetObjectNotoriety(uint64_t id, uint8_t notoriety);

// 1 when health-bar flag 1 is set, else 2 when flag 2 is set, else 0.
int32_t GetHealthBarVisualState(const QMMobileStatusBlock& status);
void SetHealthBarFlag(QMMobileStatusBlock& status, uint32_t index, uint8_t value);
void ClearHealthBarFlags(QMMobileStatusBlock& status);
bool IsGargoyle(const QMMobileStatusBlock& status);
int32_t GetRace(const QMMobileStatusBlock& status);
// The player's name, null without player or mobile status.
const char16_t* GetPlayerName();

bool NotorietyRulesActive();
bool MatchesNotorietyRule1(uint64_t sourceId, uint64_t targetId);
bool MatchesNotorietyRule2(uint64_t sourceId, uint64_t targetId);
bool IsNotorietyRuleHit(uint64_t sourceId, uint64_t targetId, uint8_t kind);
bool IsAttackableNotoriety(uint64_t id);
