// Lua 5.1's pattern matcher over code units of one width (bytes for `string`, UTF-16 units for
// `wstring`), with a bound on its recursion depth and on the matching steps of one call. The steps
// also count against the running script call's instruction budget.
#pragma once

#include <lauxlib.h>
#include <lua.h>

#include <cstddef>
#include <cstdint>

namespace LuaPattern
{
constexpr int kMaxCaptures = 32;
// Nested items (captures, quantifiers) a match may hold open at once, as later Lua versions bound it.
constexpr int kMaxDepth = 200;
// Matching steps one call of find, match, gsub or one gmatch step may take.
constexpr uint64_t kMaxSteps = 20'000'000;
// Steps are handed to the call's budget in batches of this many.
constexpr uint64_t kChargeBatch = 4096;

// Counts steps against the script call running on the state (may raise the budget's error).
void ChargeSteps(lua_State* state, uint32_t steps);

// Traits: Unit, Code(unit) (the unit as an unsigned value), IsDigit(code), MatchClass(code, class
// letter code) and Push(state, units, count).
template <class Traits> class Matcher
{
public:
    using Unit = typename Traits::Unit;
    static constexpr ptrdiff_t kUnfinished = -1;
    static constexpr ptrdiff_t kPosition = -2;

    Matcher(lua_State* state, const Unit* source, size_t sourceLength, const Unit* pattern,
            size_t patternLength)
        : m_state(state), m_sourceBegin(source), m_sourceEnd(source + sourceLength),
          m_patternEnd(pattern + patternLength)
    {
    }

    // The end of the match of the pattern (from p on) at s, or null; captures start afresh.
    const Unit* MatchAt(const Unit* s, const Unit* p)
    {
        m_level = 0;
        return Match(s, p);
    }
    const Unit* SourceBegin() const { return m_sourceBegin; }
    const Unit* SourceEnd() const { return m_sourceEnd; }
    int Level() const { return m_level; }
    lua_State* State() const { return m_state; }

    // Counts work that is not a match step of its own (scanned units, appended replacement text).
    void AddSteps(uint64_t steps)
    {
        m_steps += steps;
        if (m_steps >= m_nextCharge)
            ChargeBatches();
    }

    // The capture i (the whole match s..e when the pattern has none and i is 0).
    void PushCapture(int i, const Unit* s, const Unit* e)
    {
        if (i >= m_level)
        {
            if (i == 0)
            {
                Traits::Push(m_state, s, static_cast<size_t>(e - s));
                return;
            }
            luaL_error(m_state, "invalid capture index");
        }
        const ptrdiff_t length = m_captures[i].length;
        if (length == kUnfinished)
            luaL_error(m_state, "unfinished capture");
        if (length == kPosition)
        {
            lua_pushinteger(m_state, m_captures[i].start - m_sourceBegin + 1);
            return;
        }
        Traits::Push(m_state, m_captures[i].start, static_cast<size_t>(length));
    }

    // Every capture, or the whole match when there is none and s is given; the count pushed.
    int PushCaptures(const Unit* s, const Unit* e)
    {
        const int count = (m_level == 0 && s != nullptr) ? 1 : m_level;
        luaL_checkstack(m_state, count, "too many captures");
        for (int i = 0; i < count; ++i)
            PushCapture(i, s, e);
        return count;
    }

private:
    static unsigned Code(Unit unit) { return Traits::Code(unit); }

    void ChargeBatches()
    {
        if (m_steps > kMaxSteps)
            luaL_error(m_state, "pattern too complex (more than %d matching steps)",
                       static_cast<int>(kMaxSteps));
        while (m_nextCharge <= m_steps)
        {
            ChargeSteps(m_state, static_cast<uint32_t>(kChargeBatch));
            m_nextCharge += kChargeBatch;
        }
    }

    void Step() { AddSteps(1); }

    struct DepthGuard
    {
        explicit DepthGuard(Matcher& matcher) : m_matcher(matcher)
        {
            if (++m_matcher.m_depth > kMaxDepth)
                luaL_error(m_matcher.m_state, "pattern too complex");
        }
        ~DepthGuard() { --m_matcher.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        Matcher& m_matcher;
    };

    int CaptureToClose()
    {
        for (int level = m_level - 1; level >= 0; --level)
        {
            if (m_captures[level].length == kUnfinished)
                return level;
        }
        return luaL_error(m_state, "invalid pattern capture");
    }

    const Unit* ClassEnd(const Unit* p)
    {
        const Unit* const start = p;
        const unsigned c = Code(*p++);
        if (c == '%')
        {
            if (p >= m_patternEnd)
                luaL_error(m_state, "malformed pattern (ends with '%%')");
            return p + 1;
        }
        if (c == '[')
        {
            if (p < m_patternEnd && Code(*p) == '^')
                ++p;
            do
            {
                if (p >= m_patternEnd)
                    luaL_error(m_state, "malformed pattern (missing ']')");
                const unsigned member = Code(*p++);
                if (member == '%' && p < m_patternEnd)
                    ++p;
            } while (p >= m_patternEnd || Code(*p) != ']');
            AddSteps(static_cast<uint64_t>(p - start));
            return p + 1;
        }
        return p;
    }

    // p points at '[', classEnd at the closing ']'.
    bool MatchBracketClass(unsigned c, const Unit* p, const Unit* classEnd)
    {
        AddSteps(static_cast<uint64_t>(classEnd - p));
        bool matches = true;
        if (Code(*(p + 1)) == '^')
        {
            matches = false;
            ++p;
        }
        while (++p < classEnd)
        {
            if (Code(*p) == '%')
            {
                ++p;
                if (Traits::MatchClass(c, Code(*p)))
                    return matches;
            }
            else if (Code(*(p + 1)) == '-' && p + 2 < classEnd)
            {
                p += 2;
                if (Code(*(p - 2)) <= c && c <= Code(*p))
                    return matches;
            }
            else if (Code(*p) == c)
            {
                return matches;
            }
        }
        return !matches;
    }

    bool SingleMatch(unsigned c, const Unit* p, const Unit* ep)
    {
        switch (Code(*p))
        {
        case '.':
            return true;
        case '%':
            return Traits::MatchClass(c, Code(*(p + 1)));
        case '[':
            return MatchBracketClass(c, p, ep - 1);
        default:
            return Code(*p) == c;
        }
    }

    const Unit* MatchBalance(const Unit* s, const Unit* p)
    {
        if (p >= m_patternEnd || p + 1 >= m_patternEnd)
            luaL_error(m_state, "unbalanced pattern");
        if (s >= m_sourceEnd || Code(*s) != Code(*p))
            return nullptr;
        const unsigned open = Code(*p);
        const unsigned close = Code(*(p + 1));
        int depth = 1;
        while (++s < m_sourceEnd)
        {
            Step();
            const unsigned c = Code(*s);
            if (c == close)
            {
                if (--depth == 0)
                    return s + 1;
            }
            else if (c == open)
            {
                ++depth;
            }
        }
        return nullptr;
    }

    const Unit* MaxExpand(const Unit* s, const Unit* p, const Unit* ep)
    {
        ptrdiff_t count = 0;
        while (s + count < m_sourceEnd && SingleMatch(Code(s[count]), p, ep))
        {
            Step();
            ++count;
        }
        while (count >= 0)
        {
            if (const Unit* result = Match(s + count, ep + 1))
                return result;
            --count;
        }
        return nullptr;
    }

    const Unit* MinExpand(const Unit* s, const Unit* p, const Unit* ep)
    {
        for (;;)
        {
            if (const Unit* result = Match(s, ep + 1))
                return result;
            if (s < m_sourceEnd && SingleMatch(Code(*s), p, ep))
                ++s;
            else
                return nullptr;
        }
    }

    const Unit* StartCapture(const Unit* s, const Unit* p, ptrdiff_t what)
    {
        if (m_level >= kMaxCaptures)
            luaL_error(m_state, "too many captures");
        m_captures[m_level].start = s;
        m_captures[m_level].length = what;
        ++m_level;
        const Unit* result = Match(s, p);
        if (result == nullptr)
            --m_level;
        return result;
    }

    const Unit* EndCapture(const Unit* s, const Unit* p)
    {
        const int level = CaptureToClose();
        m_captures[level].length = s - m_captures[level].start;
        const Unit* result = Match(s, p);
        if (result == nullptr)
            m_captures[level].length = kUnfinished;
        return result;
    }

    const Unit* MatchCapture(const Unit* s, unsigned digit)
    {
        const int level = static_cast<int>(digit) - '1';
        if (level < 0 || level >= m_level || m_captures[level].length == kUnfinished)
            luaL_error(m_state, "invalid capture index");
        const size_t length = static_cast<size_t>(m_captures[level].length);
        AddSteps(length);
        if (static_cast<size_t>(m_sourceEnd - s) < length)
            return nullptr;
        const Unit* captured = m_captures[level].start;
        for (size_t i = 0; i < length; ++i)
        {
            if (captured[i] != s[i])
                return nullptr;
        }
        return s + length;
    }

    const Unit* Match(const Unit* s, const Unit* p)
    {
        DepthGuard guard(*this);
        for (;;)
        {
            Step();
            if (p >= m_patternEnd)
                return s;
            const unsigned c = Code(*p);
            if (c == '(')
            {
                if (p + 1 < m_patternEnd && Code(*(p + 1)) == ')')
                    return StartCapture(s, p + 2, kPosition);
                return StartCapture(s, p + 1, kUnfinished);
            }
            if (c == ')')
                return EndCapture(s, p + 1);
            if (c == '%' && p + 1 < m_patternEnd)
            {
                const unsigned next = Code(*(p + 1));
                if (next == 'b')
                {
                    s = MatchBalance(s, p + 2);
                    if (s == nullptr)
                        return nullptr;
                    p += 4;
                    continue;
                }
                if (next == 'f')
                {
                    p += 2;
                    if (p >= m_patternEnd || Code(*p) != '[')
                        luaL_error(m_state, "missing '[' after '%%f' in pattern");
                    const Unit* ep = ClassEnd(p);
                    const unsigned previous = s == m_sourceBegin ? 0u : Code(*(s - 1));
                    const unsigned current = s < m_sourceEnd ? Code(*s) : 0u;
                    if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1))
                        return nullptr;
                    p = ep;
                    continue;
                }
                if (Traits::IsDigit(next))
                {
                    s = MatchCapture(s, next);
                    if (s == nullptr)
                        return nullptr;
                    p += 2;
                    continue;
                }
            }
            else if (c == '$' && p + 1 == m_patternEnd)
            {
                return s == m_sourceEnd ? s : nullptr;
            }
            // A single item, maybe with a quantifier.
            const Unit* ep = ClassEnd(p);
            const bool matched = s < m_sourceEnd && SingleMatch(Code(*s), p, ep);
            const unsigned quantifier = ep < m_patternEnd ? Code(*ep) : 0u;
            switch (quantifier)
            {
            case '?':
                if (matched)
                {
                    if (const Unit* result = Match(s + 1, ep + 1))
                        return result;
                }
                p = ep + 1;
                continue;
            case '*':
                return MaxExpand(s, p, ep);
            case '+':
                return matched ? MaxExpand(s + 1, p, ep) : nullptr;
            case '-':
                return MinExpand(s, p, ep);
            default:
                if (!matched)
                    return nullptr;
                ++s;
                p = ep;
                continue;
            }
        }
    }

    struct Capture
    {
        const Unit* start;
        ptrdiff_t length;
    };

    lua_State* m_state;
    const Unit* m_sourceBegin;
    const Unit* m_sourceEnd;
    const Unit* m_patternEnd;
    int m_level = 0;
    int m_depth = 0;
    uint64_t m_steps = 0;
    uint64_t m_nextCharge = kChargeBatch;
    Capture m_captures[kMaxCaptures] = {};
};
} // namespace LuaPattern
