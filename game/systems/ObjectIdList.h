// A small list of object ids searched linearly. The low half of an id is the server's serial;
// every id the client makes has a high half of 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ObjectIdList
{
public:
    using const_iterator = std::vector<uint64_t>::const_iterator;

    virtual ~ObjectIdList() = default;

    bool ContainsEntry(uint64_t id) const;
    bool Contains(uint64_t id) const { return ContainsEntry(id); }
    void Append(uint64_t id) { m_ids.push_back(id); }
    // Removes the first occurrence; false when the id is absent.
    bool RemoveEntry(uint64_t id);
    // 0 when the index is out of range.
    uint64_t GetEntry(size_t index) const { return index < m_ids.size() ? m_ids[index] : 0; }
    // False when the list is empty.
    bool RemoveLast();
    virtual void Clear() { m_ids.clear(); }

    size_t GetCount() const { return m_ids.size(); }
    const_iterator begin() const { return m_ids.begin(); }
    const_iterator end() const { return m_ids.end(); }

private:
    std::vector<uint64_t> m_ids;
};
