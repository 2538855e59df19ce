// Editing, look-up, reading and writing of animation sets. Every count and length read from a
// file is bounded by the bytes actually present; a body that ends early or holds an oversized
// string or path answers KFM_BAD_FILE_FORMAT, keeping the entries completed before it.
#include "engine/animation/NiAnimationSet.h"

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiStream.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace
{
// The keys of a sequence or layer-group map, in the map's order.
template <class Value> std::vector<uint32_t> KeysOf(const NiTPointerMap<uint32_t, Value*>& map)
{
    std::vector<uint32_t> keys;
    for (NiTMapIterator pos = map.GetFirstPos(); pos != nullptr;)
    {
        uint32_t key = 0;
        Value* value = nullptr;
        map.GetNext(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

// The keys in an engine array the caller frees with NiFree; null when there are none.
void CopyToEngineArray(const std::vector<uint32_t>& keys, uint32_t*& out, uint32_t& count)
{
    count = static_cast<uint32_t>(keys.size());
    out = nullptr;
    if (count != 0)
    {
        out = static_cast<uint32_t*>(NiMalloc(sizeof(uint32_t) * count));
        std::memcpy(out, keys.data(), sizeof(uint32_t) * count);
    }
}

// The lowest key up to the limit not in the map (0 for an empty map), or 0xFFFFFFFF.
template <class Value> uint32_t FindUnusedKey(const NiTPointerMap<uint32_t, Value*>& map, uint32_t limit)
{
    if (map.IsEmpty())
        return 0;
    for (uint32_t key = 0; key <= limit; ++key)
    {
        Value* value = nullptr;
        if (!map.GetAt(key, value))
            return key;
    }
    return 0xFFFFFFFF;
}

constexpr char kHeaderPrefix[] = ";Lodestar KFM File Version ";
constexpr size_t kHeaderPrefixLength = sizeof(kHeaderPrefix) - 1; // 27
constexpr uint32_t kLineCapacity = 256;
constexpr uint32_t kMaxVersionText = 15;
constexpr int32_t kMaxStringBytes = 1024;
constexpr float kDefaultDuration = 0.25f;

constexpr uint32_t kV1200 = 0x01020000;
constexpr uint32_t kV1210 = 0x01020100;
constexpr uint32_t kV1220 = 0x01020200;
constexpr uint32_t kV1230 = 0x01020300;
constexpr uint32_t kV1240 = 0x01020400;
constexpr uint32_t kV1250 = 0x01020500;
constexpr uint32_t kV1260 = 0x01020600;

// ---------------------------------------------------------------------------------------------
// Binary reading helpers

class KfmReader
{
public:
    explicit KfmReader(NiBinaryStream& stream) : m_stream(stream) {}

    bool U8(uint8_t& value) { return m_stream.Read(&value, 1) == 1; }
    bool U32(uint32_t& value) { return NiStreamLoadBinary(m_stream, value); }
    bool F32(float& value) { return NiStreamLoadBinary(m_stream, value); }
    bool I32(int32_t& value) { return NiStreamLoadBinary(m_stream, value); }

    // A length-prefixed string; a length of 0 or less is none. False for strings that end
    // early or that a 1024-byte buffer could not take.
    bool String(std::string& text, bool& present)
    {
        int32_t length = 0;
        if (!I32(length))
        {
            return false;
        }
        text.clear();
        present = length > 0;
        if (length <= 0)
        {
            return true;
        }
        if (length >= kMaxStringBytes)
        {
            return false;
        }
        text.resize(static_cast<size_t>(length));
        return m_stream.Read(text.data(), static_cast<uint32_t>(length)) == static_cast<uint32_t>(length);
    }

    bool FixedString(NiFixedString& string)
    {
        std::string text;
        bool present = false;
        if (!String(text, present))
        {
            return false;
        }
        string = present ? NiFixedString(text.c_str()) : NiFixedString();
        return true;
    }

private:
    NiBinaryStream& m_stream;
};

// Files before 2.2.0.0 may carry one leading backslash, or a leading pair on a bare name.
void ApplyKfmLeadingBackslashRule(std::string& path)
{
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
    {
        if (path.find('\\', 2) == std::string::npos)
        {
            path.erase(0, 2);
        }
    }
    else if (!path.empty() && path[0] == '\\')
    {
        path.erase(0, 1);
    }
}

// Joins a prefix and a name as the engine's 260-character buffers allow; false when too long.
bool JoinKfmPath(const std::string* prefix, const std::string& name, std::string& out)
{
    out = prefix != nullptr ? *prefix + name : name;
    return out.size() < kNiMaxPath;
}

std::string KfmStandardizedText(const std::string& text)
{
    std::string copy = text;
    NiPath::Standardize(copy.data());
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

// A path read from a binary body: standardised, the old leading-backslash rule, then the
// default directory in front. False when it ends early or the joined path is too long.
bool ReadKfmBinaryPath(KfmReader& reader, uint32_t version, const std::string* defaultDirectory,
                       NiFixedString& path)
{
    std::string text;
    bool present = false;
    if (!reader.String(text, present))
    {
        return false;
    }
    if (!present)
    {
        path = NiFixedString();
        return true;
    }
    text = KfmStandardizedText(text);
    if (version < NiAnimationSet::kCurrentVersion)
    {
        ApplyKfmLeadingBackslashRule(text);
    }
    std::string joined;
    if (!JoinKfmPath(defaultDirectory, text, joined))
    {
        return false;
    }
    path = joined.empty() ? NiFixedString() : NiFixedString(joined.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text body helpers

bool IsKfmSeparator(char c)
{
    return c == '#' || c == ' ';
}

// The fields of one text line: the first and every value field end at '#', a keyword field
// ends at a blank; separators in front of a field are skipped (a tab is not one, so the tab in
// front of TRANSITION stays with the first field).
class KfmTextLine
{
public:
    explicit KfmTextLine(const char* text) : m_text(text) {}

    bool Value(std::string_view& field) { return Next(field, '#'); }
    bool Keyword(std::string_view& field) { return Next(field, ' '); }
    bool Keyword(const char* expected)
    {
        std::string_view field;
        return Keyword(field) && field == expected;
    }
    bool Integer(int64_t& value)
    {
        std::string_view field;
        if (!Value(field))
        {
            return false;
        }
        value = ParseInteger(field);
        return true;
    }
    bool Code(uint32_t& value)
    {
        int64_t number = 0;
        if (!Integer(number))
        {
            return false;
        }
        value = static_cast<uint32_t>(number);
        return true;
    }
    bool Real(float& value)
    {
        std::string_view field;
        if (!Value(field))
        {
            return false;
        }
        value = ParseReal(field);
        return true;
    }
    // A name or path field; "NULL" is none.
    bool Name(std::string& text, bool& present)
    {
        std::string_view field;
        if (!Value(field))
        {
            return false;
        }
        present = field != "NULL";
        text = present ? std::string(field) : std::string();
        return true;
    }

    // Numbers as the C library reads them, in the "C" locale: leading digits, else 0.
    template <class Number> static Number ParseNumber(std::string_view field)
    {
        size_t at = 0;
        while (at < field.size() && (field[at] == '\t' || field[at] == ' '))
        {
            ++at;
        }
        if (at < field.size() && field[at] == '+')
        {
            ++at;
        }
        Number value = 0;
        std::from_chars(field.data() + at, field.data() + field.size(), value);
        return value;
    }
    static int64_t ParseInteger(std::string_view field) { return ParseNumber<int64_t>(field); }
    static float ParseReal(std::string_view field) { return ParseNumber<float>(field); }

private:
    bool Next(std::string_view& field, char terminator)
    {
        while (m_text[m_at] != '\0' && IsKfmSeparator(m_text[m_at]))
        {
            ++m_at;
        }
        if (m_text[m_at] == '\0')
        {
            return false;
        }
        const size_t start = m_at;
        while (m_text[m_at] != '\0' && m_text[m_at] != terminator && m_text[m_at] != '#')
        {
            ++m_at;
        }
        field = std::string_view(m_text + start, m_at - start);
        return true;
    }

    const char* m_text;
    size_t m_at = 0;
};

// The first field of a line; empty when the line has none.
std::string_view KfmFirstField(const char* line, size_t& end)
{
    size_t at = 0;
    while (line[at] != '\0' && IsKfmSeparator(line[at]))
    {
        ++at;
    }
    const size_t start = at;
    while (line[at] != '\0' && line[at] != '#')
    {
        ++at;
    }
    end = at;
    return std::string_view(line + start, at - start);
}

bool ReadKfmLine(NiBinaryStream& stream, char* line)
{
    return stream.GetLine(line, kLineCapacity) != 0;
}

// The folder part of a path, up to and including its last backslash; empty without one.
std::string KfmDirectoryOf(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash != nullptr ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}

bool WriteKfmU32(NiBinaryStream& stream, uint32_t value)
{
    return NiStreamSaveBinary(stream, value);
}

bool WriteKfmF32(NiBinaryStream& stream, float value)
{
    return NiStreamSaveBinary(stream, value);
}

bool WriteKfmString(NiBinaryStream& stream, const NiFixedString& string)
{
    const uint32_t length = string.Exists() ? static_cast<uint32_t>(std::strlen(string)) : 0;
    if (!WriteKfmU32(stream, length))
    {
        return false;
    }
    return length == 0 || stream.Write(static_cast<const char*>(string), length) == length;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

NiAnimationSet::NiAnimationSet(const char* baseDirectory)
    : m_kBaseDirectory(baseDirectory), m_kSequences(37), m_kLayerGroups(37), m_pkDefaultMorph(new Transition),
      m_pkDefaultCrossfade(new Transition)
{
    m_pkDefaultMorph->m_eType = TRANSITION_MORPH;
    m_pkDefaultMorph->m_fDuration = kDefaultDuration;
    m_pkDefaultMorph->m_eDefaultTag = TRANSITION_DEFAULT_MORPH;
    m_pkDefaultCrossfade->m_eType = TRANSITION_CROSSFADE;
    m_pkDefaultCrossfade->m_fDuration = kDefaultDuration;
    m_pkDefaultCrossfade->m_eDefaultTag = TRANSITION_DEFAULT_CROSSFADE;
}

NiAnimationSet::~NiAnimationSet()
{
    RemoveAllSequences();
    RemoveAllLayerGroups();
    delete m_pkDefaultMorph;
    delete m_pkDefaultCrossfade;
}

bool NiAnimationSet::IsSharedDefault(const Transition* transition) const
{
    return transition == m_pkDefaultMorph || transition == m_pkDefaultCrossfade;
}

NiAnimationSet::Transition* NiAnimationSet::GetSharedDefault(uint32_t tag) const
{
    if (tag == TRANSITION_DEFAULT_MORPH)
    {
        return m_pkDefaultMorph;
    }
    return tag == TRANSITION_DEFAULT_CROSSFADE ? m_pkDefaultCrossfade : nullptr;
}

void NiAnimationSet::DestroyTransition(Transition* transition) const
{
    if (!IsSharedDefault(transition))
    {
        delete transition;
    }
}

void NiAnimationSet::DestroySequence(Sequence* sequence) const
{
    if (sequence == nullptr)
    {
        return;
    }
    for (NiTMapIterator pos = sequence->m_kTransitions.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Transition* transition = nullptr;
        sequence->m_kTransitions.GetNext(pos, code, transition);
        DestroyTransition(transition);
    }
    sequence->m_kTransitions.RemoveAll();
    delete sequence;
}

void NiAnimationSet::RemoveAllSequences()
{
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        DestroySequence(sequence);
    }
    m_kSequences.RemoveAll();
}

void NiAnimationSet::RemoveAllLayerGroups()
{
    for (NiTMapIterator pos = m_kLayerGroups.GetFirstPos(); pos != nullptr;)
    {
        uint32_t id = 0;
        LayerGroup* group = nullptr;
        m_kLayerGroups.GetNext(pos, id, group);
        delete group;
    }
    m_kLayerGroups.RemoveAll();
}

NiAnimationSet::Sequence* NiAnimationSet::FindSequence(uint32_t eventCode) const
{
    Sequence* sequence = nullptr;
    return m_kSequences.GetAt(eventCode, sequence) ? sequence : nullptr;
}

const NiAnimationSet::Sequence* NiAnimationSet::GetSequence(uint32_t eventCode) const
{
    return FindSequence(eventCode);
}

NiAnimationSet::LayerGroup* NiAnimationSet::FindLayerGroup(uint32_t groupID) const
{
    LayerGroup* group = nullptr;
    return m_kLayerGroups.GetAt(groupID, group) ? group : nullptr;
}

const NiAnimationSet::LayerGroup* NiAnimationSet::GetLayerGroup(uint32_t groupID) const
{
    return FindLayerGroup(groupID);
}

// ---------------------------------------------------------------------------------------------
// Paths

const NiFixedString& NiAnimationSet::GetFullModelPath()
{
    if (!m_kModelPath.Exists() || !NiPath::IsRelative(m_kModelPath))
    {
        m_kFullModelPath = m_kModelPath;
        return m_kFullModelPath;
    }
    char buffer[kNiMaxPath];
    const size_t length = NiPath::MakeAbsolute(buffer, sizeof(buffer), m_kModelPath, m_kBaseDirectory);
    m_kFullModelPath = length != 0 ? NiFixedString(buffer) : NiFixedString();
    return m_kFullModelPath;
}

NiFixedString NiAnimationSet::GetFullSequencePath(uint32_t eventCode) const
{
    const Sequence* sequence = FindSequence(eventCode);
    if (sequence == nullptr || !sequence->m_kFilename.Exists())
    {
        return NiFixedString();
    }
    if (!NiPath::IsRelative(sequence->m_kFilename))
    {
        return sequence->m_kFilename;
    }
    char buffer[kNiMaxPath];
    const size_t length =
        NiPath::MakeAbsolute(buffer, sizeof(buffer), sequence->m_kFilename, m_kBaseDirectory);
    return length != 0 ? NiFixedString(buffer) : NiFixedString();
}

void NiAnimationSet::MakePathsRelative(const char* directory)
{
    char buffer[kNiMaxPath];
    auto relativeOf = [&](const NiFixedString& full) -> NiFixedString
    {
        if (!full.Exists())
        {
            return full;
        }
        return NiPath::ConvertToRelative(buffer, sizeof(buffer), full, directory) != 0 ? NiFixedString(buffer)
                                                                                       : full;
    };
    const NiFixedString fullModel = GetFullModelPath();
    std::vector<std::pair<Sequence*, NiFixedString>> files;
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        files.emplace_back(sequence, GetFullSequencePath(code));
    }
    m_kModelPath = relativeOf(fullModel);
    for (auto& [sequence, full] : files)
    {
        sequence->m_kFilename = relativeOf(full);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

uint32_t NiAnimationSet::AddSequence(uint32_t eventCode, const NiFixedString& filename, int32_t index)
{
    DestroySequence(FindSequence(eventCode));
    auto* sequence = new Sequence;
    sequence->m_uiEventCode = eventCode;
    sequence->m_kFilename = filename;
    sequence->m_iIndex = index;
    m_kSequences.SetAt(eventCode, sequence);
    return KFM_OK;
}

uint32_t NiAnimationSet::UpdateSequence(uint32_t eventCode, const NiFixedString& filename, int32_t index)
{
    Sequence* sequence = FindSequence(eventCode);
    if (sequence == nullptr)
    {
        return KFM_SEQUENCE_NOT_FOUND;
    }
    sequence->m_kFilename = filename;
    sequence->m_iIndex = index;
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveSequence(uint32_t eventCode)
{
    Sequence* removed = FindSequence(eventCode);
    if (removed == nullptr)
    {
        return KFM_SEQUENCE_NOT_FOUND;
    }
    m_kSequences.RemoveAt(eventCode);
    DestroySequence(removed);
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        std::vector<uint32_t> doomed;
        for (NiTMapIterator tpos = sequence->m_kTransitions.GetFirstPos(); tpos != nullptr;)
        {
            uint32_t destination = 0;
            Transition* transition = nullptr;
            sequence->m_kTransitions.GetNext(tpos, destination, transition);
            bool usesCode = destination == eventCode;
            if (!usesCode && transition->m_eType == TRANSITION_CHAIN)
            {
                for (const ChainStep& step : transition->m_kChain)
                {
                    usesCode = usesCode || step.m_uiEventCode == eventCode;
                }
            }
            if (usesCode)
            {
                doomed.push_back(destination);
            }
        }
        for (uint32_t destination : doomed)
        {
            Transition* transition = nullptr;
            sequence->m_kTransitions.GetAt(destination, transition);
            sequence->m_kTransitions.RemoveAt(destination);
            DestroyTransition(transition);
        }
    }
    for (NiTMapIterator pos = m_kLayerGroups.GetFirstPos(); pos != nullptr;)
    {
        uint32_t id = 0;
        LayerGroup* group = nullptr;
        m_kLayerGroups.GetNext(pos, id, group);
        for (size_t i = 0; i < group->m_kLayers.size(); ++i)
        {
            if (group->m_kLayers[i].m_uiEventCode == eventCode)
            {
                group->m_kLayers[i] = group->m_kLayers.back();
                group->m_kLayers.pop_back();
                break;
            }
        }
    }
    return KFM_OK;
}

uint32_t NiAnimationSet::ChangeSequenceCode(uint32_t oldCode, uint32_t newCode)
{
    Sequence* moved = FindSequence(oldCode);
    // Re-keying onto a code in use would silently drop that sequence.
    if (moved == nullptr || (newCode != oldCode && FindSequence(newCode) != nullptr))
    {
        return KFM_SEQUENCE_NOT_FOUND;
    }
    m_kSequences.RemoveAt(oldCode);
    moved->m_uiEventCode = newCode;
    m_kSequences.SetAt(newCode, moved);
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        Transition* keyed = nullptr;
        if (sequence->m_kTransitions.GetAt(oldCode, keyed))
        {
            sequence->m_kTransitions.RemoveAt(oldCode);
            Transition* displaced = nullptr;
            if (sequence->m_kTransitions.GetAt(newCode, displaced))
            {
                DestroyTransition(displaced);
            }
            sequence->m_kTransitions.SetAt(newCode, keyed);
        }
        for (NiTMapIterator tpos = sequence->m_kTransitions.GetFirstPos(); tpos != nullptr;)
        {
            uint32_t destination = 0;
            Transition* transition = nullptr;
            sequence->m_kTransitions.GetNext(tpos, destination, transition);
            if (IsSharedDefault(transition))
            {
                continue;
            }
            for (ChainStep& step : transition->m_kChain)
            {
                if (step.m_uiEventCode == oldCode)
                {
                    step.m_uiEventCode = newCode;
                }
            }
        }
    }
    for (NiTMapIterator pos = m_kLayerGroups.GetFirstPos(); pos != nullptr;)
    {
        uint32_t id = 0;
        LayerGroup* group = nullptr;
        m_kLayerGroups.GetNext(pos, id, group);
        for (Layer& layer : group->m_kLayers)
        {
            if (layer.m_uiEventCode == oldCode)
            {
                layer.m_uiEventCode = newCode;
            }
            if (layer.m_uiSynchronizeEventCode == oldCode)
            {
                layer.m_uiSynchronizeEventCode = newCode;
            }
        }
    }
    return KFM_OK;
}

void NiAnimationSet::GetSequenceCodes(uint32_t*& codes, uint32_t& count) const
{
    CopyToEngineArray(GetSequenceCodes(), codes, count);
}

std::vector<uint32_t> NiAnimationSet::GetSequenceCodes() const
{
    return KeysOf(m_kSequences);
}

uint32_t NiAnimationSet::FindUnusedSequenceCode() const
{
    return FindUnusedKey(m_kSequences, kMaxUnusedCode);
}

// ---------------------------------------------------------------------------------------------
// Transitions

uint32_t NiAnimationSet::FindTransition(uint32_t source, uint32_t destination, Sequence*& sequence,
                                        Transition*& transition) const
{
    sequence = FindSequence(source);
    transition = nullptr;
    if (sequence == nullptr)
    {
        return KFM_SEQUENCE_NOT_FOUND;
    }
    return sequence->m_kTransitions.GetAt(destination, transition) ? KFM_OK : KFM_TRANSITION_NOT_FOUND;
}

uint32_t NiAnimationSet::SetTransition(uint32_t type, uint32_t source, uint32_t destination, float duration)
{
    Sequence* sequence = FindSequence(source);
    if (sequence == nullptr)
    {
        return KFM_SEQUENCE_NOT_FOUND;
    }
    Transition* transition = GetSharedDefault(type);
    if (transition == nullptr)
    {
        transition = new Transition;
        transition->m_eType = type;
        transition->m_fDuration = duration;
    }
    Transition* previous = nullptr;
    if (sequence->m_kTransitions.GetAt(destination, previous) && previous != transition)
    {
        DestroyTransition(previous);
    }
    sequence->m_kTransitions.SetAt(destination, transition);
    return KFM_OK;
}

uint32_t NiAnimationSet::SetTransitionType(uint32_t source, uint32_t destination, uint32_t type,
                                           float duration)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    if (transition->GetEffectiveType() != type)
    {
        if (Transition* shared = GetSharedDefault(type))
        {
            DestroyTransition(transition);
            transition = shared;
        }
        else if (IsSharedDefault(transition))
        {
            auto* own = new Transition;
            own->m_eType = type;
            own->m_fDuration = transition->m_fDuration;
            transition = own;
        }
        else
        {
            transition->m_eType = type;
        }
        sequence->m_kTransitions.SetAt(destination, transition);
    }
    if (type != TRANSITION_DEFAULT_MORPH && type != TRANSITION_DEFAULT_CROSSFADE)
    {
        transition->m_fDuration = duration;
    }
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveTransition(uint32_t source, uint32_t destination)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    sequence->m_kTransitions.RemoveAt(destination);
    DestroyTransition(transition);
    return KFM_OK;
}

NiAnimationSet::Transition* NiAnimationSet::GetTransition(uint32_t source, uint32_t destination) const
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    FindTransition(source, destination, sequence, transition);
    return transition;
}

uint32_t NiAnimationSet::HasTransition(uint32_t source, uint32_t destination, bool& exists) const
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    exists = result == KFM_OK;
    return result == KFM_SEQUENCE_NOT_FOUND ? KFM_SEQUENCE_NOT_FOUND : KFM_OK;
}

uint32_t NiAnimationSet::AddKeyPair(uint32_t source, uint32_t destination, const NiFixedString& sourceKey,
                                    const NiFixedString& destKey)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    if (transition->m_eType != TRANSITION_BLEND)
    {
        return KFM_WRONG_TRANSITION_TYPE;
    }
    if (!sourceKey.Exists() && !destKey.Exists())
    {
        return KFM_NULL_KEY_PAIR;
    }
    transition->m_kKeyPairs.push_back(KeyPair{sourceKey, destKey});
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveKeyPair(uint32_t source, uint32_t destination, const NiFixedString& sourceKey,
                                       const NiFixedString& destKey)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    if (!sourceKey.Exists() && !destKey.Exists())
    {
        return KFM_NULL_KEY_PAIR;
    }
    std::vector<KeyPair>& pairs = transition->m_kKeyPairs;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].m_kSourceKey == sourceKey && pairs[i].m_kDestKey == destKey)
        {
            pairs[i] = pairs.back();
            pairs.pop_back();
            return KFM_OK;
        }
    }
    return KFM_KEY_PAIR_NOT_FOUND;
}

uint32_t NiAnimationSet::ClearKeyPairs(uint32_t source, uint32_t destination)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result == KFM_OK)
    {
        transition->m_kKeyPairs.clear();
    }
    return result;
}

uint32_t NiAnimationSet::AddChainStep(uint32_t source, uint32_t destination, uint32_t stepCode)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    if (transition->m_eType != TRANSITION_CHAIN)
    {
        return KFM_WRONG_TRANSITION_TYPE;
    }
    transition->m_kChain.push_back(ChainStep{stepCode, kDurationUntilEnd});
    std::vector<uint32_t> expansion;
    ExpandChain(source, destination, expansion);
    if (expansion.size() > kMaxChainExpansion)
    {
        transition->m_kChain.pop_back();
        return KFM_CHAIN_TOO_LONG;
    }
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveChainStep(uint32_t source, uint32_t destination, uint32_t stepCode)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result != KFM_OK)
    {
        return result;
    }
    std::vector<ChainStep>& chain = transition->m_kChain;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        if (chain[i].m_uiEventCode == stepCode)
        {
            chain.erase(chain.begin() + static_cast<long>(i));
            return KFM_OK;
        }
    }
    return KFM_STEP_NOT_IN_CHAIN;
}

uint32_t NiAnimationSet::ClearChain(uint32_t source, uint32_t destination)
{
    Sequence* sequence = nullptr;
    Transition* transition = nullptr;
    const uint32_t result = FindTransition(source, destination, sequence, transition);
    if (result == KFM_OK)
    {
        transition->m_kChain.clear();
    }
    return result;
}

void NiAnimationSet::ExpandChain(uint32_t source, uint32_t destination, std::vector<uint32_t>& codes) const
{
    const Transition* transition = GetTransition(source, destination);
    if (transition == nullptr || transition->m_eType != TRANSITION_CHAIN || transition->m_kChain.empty() ||
        codes.size() > kMaxChainExpansion)
    {
        return;
    }
    codes.push_back(source);
    uint32_t previous = source;
    for (const ChainStep& step : transition->m_kChain)
    {
        if (codes.size() > kMaxChainExpansion)
        {
            return;
        }
        const Transition* inner = GetTransition(previous, step.m_uiEventCode);
        if (inner != nullptr && inner->m_eType == TRANSITION_CHAIN)
        {
            ExpandChain(previous, step.m_uiEventCode, codes);
        }
        else
        {
            codes.push_back(step.m_uiEventCode);
        }
        previous = step.m_uiEventCode;
    }
    if (codes.size() <= kMaxChainExpansion)
    {
        codes.push_back(destination);
    }
}

void NiAnimationSet::ResolveChainDurations()
{
    const NiFixedString endKey("end");
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        for (NiTMapIterator tpos = sequence->m_kTransitions.GetFirstPos(); tpos != nullptr;)
        {
            uint32_t destination = 0;
            Transition* transition = nullptr;
            sequence->m_kTransitions.GetNext(tpos, destination, transition);
            if (transition->m_eType != TRANSITION_CHAIN)
            {
                continue;
            }
            std::vector<ChainStep>& chain = transition->m_kChain;
            for (size_t i = 0; i < chain.size(); ++i)
            {
                if (chain[i].m_fDuration != kDurationUntilEnd)
                {
                    continue;
                }
                const uint32_t next = i + 1 < chain.size() ? chain[i + 1].m_uiEventCode : destination;
                const Transition* following = GetTransition(chain[i].m_uiEventCode, next);
                if (following != nullptr && following->m_eType == TRANSITION_BLEND &&
                    following->m_kKeyPairs.size() == 1 && following->m_kKeyPairs[0].m_kSourceKey == endKey)
                {
                    chain[i].m_fDuration = 0.0f;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layer groups

uint32_t NiAnimationSet::AddLayerGroup(uint32_t groupID, const NiFixedString& name)
{
    delete FindLayerGroup(groupID);
    auto* group = new LayerGroup;
    group->m_uiGroupID = groupID;
    group->m_kName = name;
    m_kLayerGroups.SetAt(groupID, group);
    return KFM_OK;
}

uint32_t NiAnimationSet::AddLayer(uint32_t groupID, uint32_t eventCode, int32_t priority)
{
    LayerGroup* group = FindLayerGroup(groupID);
    if (group == nullptr)
    {
        return KFM_LAYER_GROUP_NOT_FOUND;
    }
    Layer layer;
    layer.m_uiEventCode = eventCode;
    layer.m_iPriority = priority;
    group->m_kLayers.push_back(layer);
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveLayer(uint32_t groupID, uint32_t eventCode)
{
    LayerGroup* group = FindLayerGroup(groupID);
    if (group == nullptr)
    {
        return KFM_LAYER_GROUP_NOT_FOUND;
    }
    for (size_t i = 0; i < group->m_kLayers.size(); ++i)
    {
        if (group->m_kLayers[i].m_uiEventCode == eventCode)
        {
            group->m_kLayers[i] = group->m_kLayers.back();
            group->m_kLayers.pop_back();
            break;
        }
    }
    return KFM_OK;
}

uint32_t NiAnimationSet::ClearLayers(uint32_t groupID)
{
    LayerGroup* group = FindLayerGroup(groupID);
    if (group == nullptr)
    {
        return KFM_LAYER_GROUP_NOT_FOUND;
    }
    group->m_kLayers.clear();
    return KFM_OK;
}

uint32_t NiAnimationSet::RemoveLayerGroup(uint32_t groupID)
{
    LayerGroup* group = FindLayerGroup(groupID);
    if (group == nullptr)
    {
        return KFM_LAYER_GROUP_NOT_FOUND;
    }
    m_kLayerGroups.RemoveAt(groupID);
    delete group;
    return KFM_OK;
}

uint32_t NiAnimationSet::ChangeLayerGroupId(uint32_t oldID, uint32_t newID)
{
    LayerGroup* group = FindLayerGroup(oldID);
    // Re-keying onto an id in use would silently drop that group.
    if (group == nullptr || (newID != oldID && FindLayerGroup(newID) != nullptr))
    {
        return KFM_LAYER_GROUP_NOT_FOUND;
    }
    m_kLayerGroups.RemoveAt(oldID);
    group->m_uiGroupID = newID;
    m_kLayerGroups.SetAt(newID, group);
    return KFM_OK;
}

void NiAnimationSet::GetLayerGroupIds(uint32_t*& ids, uint32_t& count) const
{
    CopyToEngineArray(GetLayerGroupIds(), ids, count);
}

std::vector<uint32_t> NiAnimationSet::GetLayerGroupIds() const
{
    return KeysOf(m_kLayerGroups);
}

uint32_t NiAnimationSet::FindUnusedLayerGroupId() const
{
    return FindUnusedKey(m_kLayerGroups, kMaxUnusedCode);
}

// ---------------------------------------------------------------------------------------------
// Reading

uint32_t NiAnimationSet::ReadFile(const char* path)
{
    if (path == nullptr || std::strlen(path) >= kNiMaxPath)
    {
        return KFM_CANNOT_OPEN_FILE;
    }
    char standardized[kNiMaxPath];
    std::strcpy(standardized, path);
    NiPath::Standardize(standardized);
    std::unique_ptr<NiFile> file(NiFile::GetFile(standardized, NiFile::READ_ONLY));
    if (file == nullptr || !*file)
    {
        return KFM_CANNOT_OPEN_FILE;
    }
    return ReadBody(*file, standardized);
}

uint32_t NiAnimationSet::ReadFile(NiBinaryStream& stream)
{
    return ReadBody(stream, nullptr);
}

uint32_t NiAnimationSet::ReadBody(NiBinaryStream& stream, const char* path)
{
    stream.SetEndianSwap(false);
    char line[kLineCapacity];
    if (!ReadKfmLine(stream, line) || std::strncmp(line, kHeaderPrefix, kHeaderPrefixLength) != 0)
    {
        return KFM_BAD_FILE_VERSION;
    }
    std::string versionText(line + kHeaderPrefixLength);
    const bool binary = !versionText.empty() && versionText.back() == 'b';
    if (binary)
    {
        versionText.pop_back();
    }
    if (versionText.size() > kMaxVersionText)
    {
        return KFM_BAD_FILE_FORMAT;
    }
    const uint32_t version = NiStream::GetVersionFromString(versionText.c_str());
    if (version > kCurrentVersion)
    {
        return KFM_BAD_FILE_VERSION;
    }
    if (path != nullptr)
    {
        const std::string directory = KfmDirectoryOf(path);
        m_kBaseDirectory = directory.empty() ? NiFixedString() : NiFixedString(directory.c_str());
    }
    if (version < kV1200)
    {
        return ReadTextBody(stream);
    }
    if (!binary)
    {
        return KFM_BAD_FILE_FORMAT;
    }
    uint8_t endianness = 1;
    if (version >= kV1260 && stream.Read(&endianness, 1) != 1)
    {
        return KFM_BAD_FILE_FORMAT;
    }
    if (endianness != 1 && NiStream::GetStrictEndianMode())
    {
        return KFM_ENDIAN_MISMATCH;
    }
    stream.SetEndianSwap(endianness != 1);
    const uint32_t result = ReadBinaryBody(stream, version);
    stream.SetEndianSwap(false);
    return result;
}

uint32_t NiAnimationSet::ReadBinaryBody(NiBinaryStream& stream, uint32_t version)
{
    KfmReader reader(stream);
    std::unique_ptr<std::string> defaultModelDirectory;
    std::unique_ptr<std::string> defaultSequenceDirectory;
    if (version < kV1230)
    {
        uint8_t hasDefaultPaths = 0;
        if (!reader.U8(hasDefaultPaths))
        {
            return KFM_BAD_FILE_FORMAT;
        }
        if (hasDefaultPaths != 0)
        {
            std::string model;
            std::string sequences;
            bool present = false;
            if (!reader.String(model, present) || !reader.String(sequences, present))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            defaultModelDirectory = std::make_unique<std::string>(model);
            defaultSequenceDirectory = std::make_unique<std::string>(sequences);
        }
    }

    NiFixedString modelPath;
    NiFixedString modelRoot;
    if (!ReadKfmBinaryPath(reader, version, defaultModelDirectory.get(), modelPath) ||
        !reader.FixedString(modelRoot))
    {
        return KFM_BAD_FILE_FORMAT;
    }
    m_kModelPath = modelPath;
    m_kModelRoot = modelRoot;

    if (version >= kV1220)
    {
        uint32_t type1 = 0;
        uint32_t type2 = 0;
        float duration1 = 0.0f;
        float duration2 = 0.0f;
        if (!reader.U32(type1) || !reader.U32(type2) || !reader.F32(duration1) || !reader.F32(duration2))
        {
            return KFM_BAD_FILE_FORMAT;
        }
        m_pkDefaultMorph->m_eType = type1;
        m_pkDefaultCrossfade->m_eType = type2;
        m_pkDefaultMorph->m_fDuration = duration1;
        m_pkDefaultCrossfade->m_fDuration = duration2;
    }

    uint32_t sequenceCount = 0;
    if (!reader.U32(sequenceCount))
    {
        return KFM_BAD_FILE_FORMAT;
    }
    // Each sequence is entered only once read whole; counts are bounded by the bytes present,
    // as every element is read before the next is attempted.
    for (uint32_t s = 0; s < sequenceCount; ++s)
    {
        auto sequence = std::unique_ptr<Sequence, void (*)(Sequence*)>(
            new Sequence,
            [](Sequence* doomed)
            {
                // Owned transitions of a half-read sequence are released here.
                for (NiTMapIterator pos = doomed->m_kTransitions.GetFirstPos(); pos != nullptr;)
                {
                    uint32_t code = 0;
                    Transition* transition = nullptr;
                    doomed->m_kTransitions.GetNext(pos, code, transition);
                    if (transition->m_eDefaultTag == TRANSITION_NOT_DEFAULT)
                    {
                        delete transition;
                    }
                }
                doomed->m_kTransitions.RemoveAll();
                delete doomed;
            });
        if (!reader.U32(sequence->m_uiEventCode))
        {
            return KFM_BAD_FILE_FORMAT;
        }
        if (version < kV1250)
        {
            std::string discarded;
            bool present = false;
            if (!reader.String(discarded, present))
            {
                return KFM_BAD_FILE_FORMAT;
            }
        }
        uint32_t transitionCount = 0;
        if (!ReadKfmBinaryPath(reader, version, defaultSequenceDirectory.get(), sequence->m_kFilename) ||
            !reader.I32(sequence->m_iIndex) || !reader.U32(transitionCount))
        {
            return KFM_BAD_FILE_FORMAT;
        }
        for (uint32_t t = 0; t < transitionCount; ++t)
        {
            uint32_t destination = 0;
            uint32_t type = 0;
            if (!reader.U32(destination) || !reader.U32(type))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            Transition* transition = GetSharedDefault(type);
            std::unique_ptr<Transition> own;
            if (transition == nullptr)
            {
                own = std::make_unique<Transition>();
                own->m_eType = type;
                uint32_t pairCount = 0;
                if (!reader.F32(own->m_fDuration) || !reader.U32(pairCount))
                {
                    return KFM_BAD_FILE_FORMAT;
                }
                for (uint32_t p = 0; p < pairCount; ++p)
                {
                    KeyPair pair;
                    if (!reader.FixedString(pair.m_kSourceKey) || !reader.FixedString(pair.m_kDestKey))
                    {
                        return KFM_BAD_FILE_FORMAT;
                    }
                    own->m_kKeyPairs.push_back(pair);
                }
                uint32_t stepCount = 0;
                if (!reader.U32(stepCount))
                {
                    return KFM_BAD_FILE_FORMAT;
                }
                if (version < kV1240 && stepCount > 0)
                {
                    ChainStep discarded;
                    if (!reader.U32(discarded.m_uiEventCode) || !reader.F32(discarded.m_fDuration))
                    {
                        return KFM_BAD_FILE_FORMAT;
                    }
                    --stepCount;
                }
                for (uint32_t c = 0; c < stepCount; ++c)
                {
                    ChainStep step;
                    if (!reader.U32(step.m_uiEventCode) || !reader.F32(step.m_fDuration))
                    {
                        return KFM_BAD_FILE_FORMAT;
                    }
                    own->m_kChain.push_back(step);
                }
                transition = own.release();
            }
            Transition* previous = nullptr;
            if (sequence->m_kTransitions.GetAt(destination, previous) && previous != transition)
            {
                DestroyTransition(previous);
            }
            sequence->m_kTransitions.SetAt(destination, transition);
        }
        const uint32_t code = sequence->m_uiEventCode;
        DestroySequence(FindSequence(code));
        m_kSequences.SetAt(code, sequence.release());
    }

    uint32_t groupCount = 0;
    if (!reader.U32(groupCount))
    {
        return KFM_BAD_FILE_FORMAT;
    }
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        auto group = std::make_unique<LayerGroup>();
        uint32_t layerCount = 0;
        if (!reader.U32(group->m_uiGroupID) || !reader.FixedString(group->m_kName) || !reader.U32(layerCount))
        {
            return KFM_BAD_FILE_FORMAT;
        }
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            Layer layer;
            if (!reader.U32(layer.m_uiEventCode) || !reader.I32(layer.m_iPriority) ||
                !reader.F32(layer.m_fWeight) || !reader.F32(layer.m_fEaseInTime) ||
                !reader.F32(layer.m_fEaseOutTime))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            if (version >= kV1210 && !reader.U32(layer.m_uiSynchronizeEventCode))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            group->m_kLayers.push_back(layer);
        }
        const uint32_t id = group->m_uiGroupID;
        delete FindLayerGroup(id);
        m_kLayerGroups.SetAt(id, group.release());
    }
    return KFM_OK;
}

uint32_t NiAnimationSet::ReadTextBody(NiBinaryStream& stream)
{
    uint32_t sourceCode = 0;
    std::unique_ptr<std::string> defaultModelDirectory;
    std::unique_ptr<std::string> defaultSequenceDirectory;
    char line[kLineCapacity];

    // A path field joined to its default directory; "NULL" is none.
    auto pathField = [](KfmTextLine& fields, const std::string* prefix, NiFixedString& path)
    {
        std::string text;
        bool present = false;
        if (!fields.Name(text, present))
        {
            return false;
        }
        if (!present)
        {
            path = NiFixedString();
            return true;
        }
        std::string joined;
        if (!JoinKfmPath(prefix, text, joined))
        {
            return false;
        }
        path = NiFixedString(joined.c_str());
        return true;
    };
    auto defaultPathLine = [&](const char* keyword, std::unique_ptr<std::string>& directory)
    {
        if (!ReadKfmLine(stream, line))
        {
            return false;
        }
        size_t end = 0;
        if (KfmFirstField(line, end) != keyword)
        {
            return false;
        }
        KfmTextLine fields(line + end);
        std::string text;
        bool present = false;
        if (!fields.Name(text, present) || text.size() >= kNiMaxPath)
        {
            return false;
        }
        directory = present ? std::make_unique<std::string>(text) : nullptr;
        return true;
    };

    while (ReadKfmLine(stream, line))
    {
        size_t end = 0;
        const std::string_view first = KfmFirstField(line, end);
        KfmTextLine fields(line + end);
        if (first.empty() || first[0] == ';')
        {
            continue;
        }
        if (first == "END_KFM_FILE")
        {
            break;
        }
        if (first == "DEFAULTPATHS")
        {
            int64_t flag = 0;
            if (!fields.Integer(flag))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            if (flag == 1 && (!defaultPathLine("DEFAULTNIFPATH", defaultModelDirectory) ||
                              !defaultPathLine("DEFAULTKFPATH", defaultSequenceDirectory)))
            {
                return KFM_BAD_FILE_FORMAT;
            }
        }
        else if (first == "MODEL")
        {
            NiFixedString path;
            std::string root;
            bool present = false;
            if (!pathField(fields, defaultModelDirectory.get(), path) || !fields.Name(root, present))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            m_kModelPath = path;
            m_kModelRoot = present ? NiFixedString(root.c_str()) : NiFixedString();
        }
        else if (first == "ANIMATION")
        {
            uint32_t code = 0;
            std::string_view name;
            NiFixedString file;
            int64_t index = 0;
            if (!fields.Keyword("EVENTCODE") || !fields.Code(code) || !fields.Value(name) ||
                !pathField(fields, defaultSequenceDirectory.get(), file) || !fields.Keyword("INDEX") ||
                !fields.Integer(index))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            AddSequence(code, file, static_cast<int32_t>(index));
            sourceCode = code;
        }
        else if (first == "\tTRANSITION")
        {
            uint32_t destination = 0;
            std::string_view typeName;
            float duration = 0.0f;
            int64_t stepCount = 0;
            if (!fields.Keyword("EVENTCODE") || !fields.Code(destination) || !fields.Keyword("TYPE") ||
                !fields.Value(typeName) || (typeName != "BLEND" && typeName != "MORPH") ||
                !fields.Keyword("DURATION") || !fields.Real(duration) ||
                !fields.Keyword("INTERMEDIATEANIMS") || !fields.Integer(stepCount))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            const uint32_t type = typeName == "BLEND" ? TRANSITION_BLEND : TRANSITION_MORPH;
            const bool made = SetTransition(type, sourceCode, destination, duration) == KFM_OK;
            Transition* transition = made ? GetTransition(sourceCode, destination) : nullptr;
            if (transition != nullptr && stepCount > 0)
            {
                transition->m_eType = TRANSITION_CHAIN;
            }
            for (int64_t i = 0; i < stepCount; ++i)
            {
                uint32_t step = 0;
                if (!fields.Code(step))
                {
                    return KFM_BAD_FILE_FORMAT;
                }
                if (made)
                {
                    AddChainStep(sourceCode, destination, step);
                }
            }
            int64_t pairCount = 0;
            if (!fields.Keyword("TEXTKEYPAIRS") || !fields.Integer(pairCount))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            for (int64_t i = 0; i < pairCount; ++i)
            {
                std::string sourceKey;
                std::string destKey;
                bool hasSource = false;
                bool hasDest = false;
                if (!fields.Name(sourceKey, hasSource) || !fields.Name(destKey, hasDest))
                {
                    return KFM_BAD_FILE_FORMAT;
                }
                if (made && (hasSource || hasDest))
                {
                    AddKeyPair(sourceCode, destination,
                               hasSource ? NiFixedString(sourceKey.c_str()) : NiFixedString(),
                               hasDest ? NiFixedString(destKey.c_str()) : NiFixedString());
                }
            }
        }
        else if (first == "LAYERGROUP")
        {
            uint32_t id = 0;
            std::string name;
            bool hasName = false;
            int64_t layerCount = 0;
            if (!fields.Keyword("GROUPID") || !fields.Code(id) || !fields.Name(name, hasName) ||
                !fields.Keyword("LAYERS") || !fields.Integer(layerCount))
            {
                return KFM_BAD_FILE_FORMAT;
            }
            AddLayerGroup(id, hasName ? NiFixedString(name.c_str()) : NiFixedString());
            for (int64_t i = 0; i < layerCount; ++i)
            {
                uint32_t code = 0;
                int64_t priority = 0;
                if (!fields.Code(code) || !fields.Integer(priority))
                {
                    return KFM_BAD_FILE_FORMAT;
                }
                AddLayer(id, code, static_cast<int32_t>(priority));
            }
        }
        else
        {
            return KFM_BAD_FILE_FORMAT;
        }
    }
    ResolveChainDurations();
    return KFM_OK;
}

// ---------------------------------------------------------------------------------------------
// Writing

uint32_t NiAnimationSet::WriteFile(const char* path, bool binary, uint8_t endianness)
{
    // Only the binary form is written; refusing before the file is made keeps an existing one.
    if (!binary)
    {
        return KFM_BAD_FILE_FORMAT;
    }
    if (path == nullptr || std::strlen(path) >= kNiMaxPath)
    {
        return KFM_CANNOT_OPEN_FILE;
    }
    char standardized[kNiMaxPath];
    std::strcpy(standardized, path);
    NiPath::Standardize(standardized);
    std::unique_ptr<NiFile> file(NiFile::GetFile(standardized, NiFile::WRITE_ONLY));
    if (file == nullptr || !*file)
    {
        return KFM_CANNOT_OPEN_FILE;
    }
    const std::string directory = KfmDirectoryOf(standardized);
    if (!directory.empty())
    {
        MakePathsRelative(directory.c_str());
        m_kBaseDirectory = directory.c_str();
    }
    const uint32_t result = WriteFile(*file, endianness);
    if (!file->Flush())
    {
        return KFM_CANNOT_OPEN_FILE;
    }
    return result;
}

uint32_t NiAnimationSet::WriteFile(NiBinaryStream& stream, uint8_t endianness)
{
    char header[kLineCapacity];
    std::snprintf(header, sizeof(header) - 1, "%s%s%s\n", kHeaderPrefix, "2.2.0.0", "b");
    stream.SetEndianSwap(false);
    const uint32_t headerLength = static_cast<uint32_t>(std::strlen(header));
    bool ok = stream.Write(header, headerLength) == headerLength && stream.Write(&endianness, 1) == 1;
    stream.SetEndianSwap(endianness != 1);
    ok = ok && WriteBinaryBody(stream);
    stream.SetEndianSwap(false);
    return ok ? KFM_OK : KFM_CANNOT_OPEN_FILE;
}

bool NiAnimationSet::WriteBinaryBody(NiBinaryStream& stream) const
{
    bool ok = WriteKfmString(stream, m_kModelPath) && WriteKfmString(stream, m_kModelRoot) &&
              WriteKfmU32(stream, m_pkDefaultMorph->m_eType) &&
              WriteKfmU32(stream, m_pkDefaultCrossfade->m_eType) &&
              WriteKfmF32(stream, m_pkDefaultMorph->m_fDuration) &&
              WriteKfmF32(stream, m_pkDefaultCrossfade->m_fDuration) &&
              WriteKfmU32(stream, m_kSequences.GetCount());
    for (NiTMapIterator pos = m_kSequences.GetFirstPos(); ok && pos != nullptr;)
    {
        uint32_t code = 0;
        Sequence* sequence = nullptr;
        m_kSequences.GetNext(pos, code, sequence);
        ok = WriteKfmU32(stream, sequence->m_uiEventCode) && WriteKfmString(stream, sequence->m_kFilename) &&
             WriteKfmU32(stream, static_cast<uint32_t>(sequence->m_iIndex)) &&
             WriteKfmU32(stream, sequence->m_kTransitions.GetCount());
        for (NiTMapIterator tpos = sequence->m_kTransitions.GetFirstPos(); ok && tpos != nullptr;)
        {
            uint32_t destination = 0;
            Transition* transition = nullptr;
            sequence->m_kTransitions.GetNext(tpos, destination, transition);
            const uint32_t type = transition->GetEffectiveType();
            ok = WriteKfmU32(stream, destination) && WriteKfmU32(stream, type);
            if (!ok || type == TRANSITION_DEFAULT_MORPH || type == TRANSITION_DEFAULT_CROSSFADE)
            {
                continue;
            }
            ok = WriteKfmF32(stream, transition->m_fDuration) &&
                 WriteKfmU32(stream, static_cast<uint32_t>(transition->m_kKeyPairs.size()));
            for (const KeyPair& pair : transition->m_kKeyPairs)
            {
                ok = ok && WriteKfmString(stream, pair.m_kSourceKey) &&
                     WriteKfmString(stream, pair.m_kDestKey);
            }
            ok = ok && WriteKfmU32(stream, static_cast<uint32_t>(transition->m_kChain.size()));
            for (const ChainStep& step : transition->m_kChain)
            {
                ok = ok && WriteKfmU32(stream, step.m_uiEventCode) && WriteKfmF32(stream, step.m_fDuration);
            }
        }
    }
    ok = ok && WriteKfmU32(stream, m_kLayerGroups.GetCount());
    for (NiTMapIterator pos = m_kLayerGroups.GetFirstPos(); ok && pos != nullptr;)
    {
        uint32_t id = 0;
        LayerGroup* group = nullptr;
        m_kLayerGroups.GetNext(pos, id, group);
        ok = WriteKfmU32(stream, group->m_uiGroupID) && WriteKfmString(stream, group->m_kName) &&
             WriteKfmU32(stream, static_cast<uint32_t>(group->m_kLayers.size()));
        for (const Layer& layer : group->m_kLayers)
        {
            ok = ok && WriteKfmU32(stream, layer.m_uiEventCode) &&
                 WriteKfmU32(stream, static_cast<uint32_t>(layer.m_iPriority)) &&
                 WriteKfmF32(stream, layer.m_fWeight) && WriteKfmF32(stream, layer.m_fEaseInTime) &&
                 WriteKfmF32(stream, layer.m_fEaseOutTime) &&
                 WriteKfmU32(stream, layer.m_uiSynchronizeEventCode);
        }
    }
    return ok;
}
