// The cell and member-list grammar of the sound catalogue's tables, kept apart from the tables so
// each rule can be read and checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CorvAudio
{

// Catalogue handle kinds (the high half of a handle is 1 << kind).
enum CatalogueKind : int32_t
{
    kCatalogueSound = 0,
    kCatalogueGroup = 1,
    kCatalogueQueue = 2,
    kCatalogueLoop = 3,
    kCataloguePolyGroup = 4,
    kCatalogueDelayedPlay = 5,
    kCatalogueEvent = 7,
    kCatalogueSampleFile = 8,
    kCatalogueStreamFile = 9,
    kCatalogueNone = 10,
};

constexpr uint32_t kForwardReferenceHigh = 0xFFFF0000u;
// A ":" range adds at most this many members; a larger one would flood the group.
constexpr int32_t kMaxRangeMembers = 1000;

// The text without its white space.
std::string WithoutSpace(const std::string& text);

int32_t MakeCatalogueHandle(int32_t kind, int32_t id);
// kCatalogueNone for a high half that is not one bit of 0..7.
int32_t CatalogueHandleKind(int32_t handle);
int32_t CatalogueHandleId(int32_t handle);

struct CellRange
{
    float minimum = -1.0f;
    float maximum = -1.0f;
};

// "0.8-1.2", "90%", "*", "" (both -1 when empty).
CellRange ParseRangeCell(const std::string& cell);
// One pan word: "C", "L0.5", "R1", a number in 0..1.
float ParsePanValue(const std::string& word);
// One or two pan words; both -1 when empty.
CellRange ParsePanCell(const std::string& cell);

// Expands a group's comma-separated member list: "a_01:03" ranges, "*05" shorthand (after the
// last member written in full) and plain names. Members with "#" are passed through whole; the
// caller expands them against its sounds.
std::vector<std::string> ExpandMemberList(const std::string& list, bool allowRanges);

// True when `name` contains `stem` followed only by one or more digits, and both share their
// first four characters.
bool MatchesNumberedMember(const std::string& name, const std::string& stem);

} // namespace CorvAudio
