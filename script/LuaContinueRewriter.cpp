// The `continue` rewrite. A loop whose body holds a `continue` of its own becomes
//   <loop head> do local __contN = false repeat <body> until true if __contN then break end end
// with `continue` -> `do break end` and the loop's own `break` -> `do __contN = true break end`.
// All inserted text stays on the lines of the tokens it sits beside.
#include "script/LuaContinueRewriter.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
enum class TokenKind
{
    kName,
    kNumber,
    kString,
    kSymbol,
};

struct Token
{
    TokenKind kind;
    size_t start;
    size_t end;
    int line;
};

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Scanner
{
public:
    explicit Scanner(std::string_view source) : m_source(source) {}

    // Splits the whole text; stops quietly at anything unfinished (the compiler reports it).
    std::vector<Token> Scan()
    {
        std::vector<Token> tokens;
        while (m_pos < m_source.size())
        {
            const char c = m_source[m_pos];
            if (c == '\n' || c == '\r')
            {
                NewLine();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v')
            {
                ++m_pos;
                continue;
            }
            if (c == '-' && Peek(1) == '-')
            {
                m_pos += 2;
                if (!SkipLongBracket())
                {
                    while (m_pos < m_source.size() && m_source[m_pos] != '\n' && m_source[m_pos] != '\r')
                    {
                        ++m_pos;
                    }
                }
                if (m_stopped)
                {
                    break;
                }
                continue;
            }
            const size_t start = m_pos;
            const int line = m_line;
            if (IsNameStart(c))
            {
                while (m_pos < m_source.size() && IsNameChar(m_source[m_pos]))
                {
                    ++m_pos;
                }
                tokens.push_back({TokenKind::kName, start, m_pos, line});
            }
            else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
            {
                while (m_pos < m_source.size())
                {
                    const char d = m_source[m_pos];
                    if ((d == '+' || d == '-') && (m_source[m_pos - 1] == 'e' || m_source[m_pos - 1] == 'E'))
                    {
                        ++m_pos;
                    }
                    else if (IsNameChar(d) || d == '.')
                    {
                        ++m_pos;
                    }
                    else
                    {
                        break;
                    }
                }
                tokens.push_back({TokenKind::kNumber, start, m_pos, line});
            }
            else if (c == '"' || c == '\'')
            {
                ++m_pos;
                while (m_pos < m_source.size() && m_source[m_pos] != c)
                {
                    const char d = m_source[m_pos];
                    if (d == '\n' || d == '\r')
                    {
                        break; // unfinished string: the compiler reports it
                    }
                    if (d == '\\' && m_pos + 1 < m_source.size())
                    {
                        ++m_pos;
                        if (m_source[m_pos] == '\n' || m_source[m_pos] == '\r')
                        {
                            NewLine();
                            continue;
                        }
                    }
                    ++m_pos;
                }
                if (m_pos < m_source.size() && m_source[m_pos] == c)
                {
                    ++m_pos;
                }
                tokens.push_back({TokenKind::kString, start, m_pos, line});
            }
            else if (c == '[' && (Peek(1) == '[' || Peek(1) == '='))
            {
                if (SkipLongBracket())
                {
                    tokens.push_back({TokenKind::kString, start, m_pos, line});
                }
                else
                {
                    ++m_pos;
                    tokens.push_back({TokenKind::kSymbol, start, m_pos, line});
                }
                if (m_stopped)
                {
                    break;
                }
            }
            else if (c == '.')
            {
                while (m_pos < m_source.size() && m_source[m_pos] == '.')
                {
                    ++m_pos;
                }
                tokens.push_back({TokenKind::kSymbol, start, m_pos, line});
            }
            else if ((c == '=' || c == '~' || c == '<' || c == '>') && Peek(1) == '=')
            {
                m_pos += 2;
                tokens.push_back({TokenKind::kSymbol, start, m_pos, line});
            }
            else
            {
                ++m_pos;
                tokens.push_back({TokenKind::kSymbol, start, m_pos, line});
            }
        }
        return tokens;
    }

    int GetLine() const { return m_line; }

private:
    char Peek(size_t ahead) const { return m_pos + ahead < m_source.size() ? m_source[m_pos + ahead] : '\0'; }

    void NewLine()
    {
        const char first = m_source[m_pos++];
        if (m_pos < m_source.size() && (m_source[m_pos] == '\n' || m_source[m_pos] == '\r') &&
            m_source[m_pos] != first)
        {
            ++m_pos;
        }
        ++m_line;
    }

    // At "[" with optional "="s and a second "[": skips to the matching close. False (position
    // unchanged) when this is no long bracket; an unfinished one stops the scan.
    bool SkipLongBracket()
    {
        if (Peek(0) != '[')
        {
            return false;
        }
        size_t level = 0;
        while (Peek(1 + level) == '=')
        {
            ++level;
        }
        if (Peek(1 + level) != '[')
        {
            return false;
        }
        m_pos += level + 2;
        while (m_pos < m_source.size())
        {
            const char c = m_source[m_pos];
            if (c == '\n' || c == '\r')
            {
                NewLine();
                continue;
            }
            if (c == ']')
            {
                size_t equals = 0;
                while (Peek(1 + equals) == '=')
                {
                    ++equals;
                }
                if (equals == level && Peek(1 + equals) == ']')
                {
                    m_pos += level + 2;
                    return true;
                }
            }
            ++m_pos;
        }
        m_stopped = true;
        return true;
    }

    std::string_view m_source;
    size_t m_pos = 0;
    int m_line = 1;
    bool m_stopped = false;
};

enum class BlockKind
{
    kFunction,
    kDo,
    kIf,
    kLoopHead, // `while` or `for` before its `do`
    kLoop,     // `while` or `for` body
    kRepeat,
};

struct Block
{
    explicit Block(BlockKind blockKind) : kind(blockKind) {}

    BlockKind kind;
    size_t bodyStart = 0; // source offset just after `do` / `repeat`
    std::vector<size_t> continues;
    std::vector<size_t> breaks;
    std::set<std::string_view> locals; // a repeat body's own locals
};

struct Edit
{
    size_t position;
    size_t removed;
    std::string text;
};

const std::set<std::string_view>& StatementWords()
{
    static const std::set<std::string_view> words = {"end",    "else",  "elseif",   "until", "local",
                                                     "return", "break", "if",       "while", "for",
                                                     "repeat", "do",    "function", "then",  "continue"};
    return words;
}

const std::set<std::string_view>& Keywords()
{
    static const std::set<std::string_view> words = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    return words;
}

class Rewriter
{
public:
    Rewriter(std::string_view source, std::vector<Token> tokens)
        : m_source(source), m_tokens(std::move(tokens))
    {
    }

    bool Run(std::string& out, int* errorLine, std::string* error)
    {
        for (size_t i = 0; i < m_tokens.size(); ++i)
        {
            if (!Step(i))
            {
                if (errorLine != nullptr)
                {
                    *errorLine = m_errorLine;
                }
                if (error != nullptr)
                {
                    *error = m_error;
                }
                return false;
            }
        }
        std::stable_sort(m_edits.begin(), m_edits.end(),
                         [](const Edit& a, const Edit& b) { return a.position < b.position; });
        out.clear();
        out.reserve(m_source.size() + m_edits.size() * 40);
        size_t copied = 0;
        for (const Edit& edit : m_edits)
        {
            out.append(m_source.substr(copied, edit.position - copied));
            out.append(edit.text);
            copied = edit.position + edit.removed;
        }
        out.append(m_source.substr(copied));
        return true;
    }

private:
    std::string_view Text(size_t i) const
    {
        return m_source.substr(m_tokens[i].start, m_tokens[i].end - m_tokens[i].start);
    }

    bool IsWord(size_t i, std::string_view word) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == TokenKind::kName && Text(i) == word;
    }

    bool IsSymbol(size_t i, std::string_view symbol) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == TokenKind::kSymbol && Text(i) == symbol;
    }

    // The innermost loop of the current function, or null.
    Block* InnermostLoop()
    {
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        {
            if (it->kind == BlockKind::kFunction)
            {
                return nullptr;
            }
            if (it->kind == BlockKind::kLoop || it->kind == BlockKind::kRepeat)
            {
                return &*it;
            }
        }
        return nullptr;
    }

    bool Fail(size_t i, std::string message)
    {
        m_errorLine = m_tokens[i].line;
        m_error = std::move(message);
        return false;
    }

    // `continue` used as a name: a field, a declared name, an assignment target or a table key.
    bool IsContinueName(size_t i) const
    {
        if (i > 0 && (IsSymbol(i - 1, ".") || IsSymbol(i - 1, ":") || IsWord(i - 1, "function") ||
                      IsWord(i - 1, "local")))
        {
            return true;
        }
        return IsSymbol(i + 1, "=") || IsSymbol(i + 1, ",") || IsSymbol(i + 1, ".") || IsSymbol(i + 1, "[") ||
               IsSymbol(i + 1, "(") || IsSymbol(i + 1, ":");
    }

    void CloseLoop(const Block& block, size_t closer)
    {
        if (block.continues.empty())
        {
            return;
        }
        const std::string flag = "__cont" + std::to_string(++m_loopCount);
        m_edits.push_back({block.bodyStart, 0, " local " + flag + " = false repeat "});
        m_edits.push_back({m_tokens[closer].start, 0, " until true if " + flag + " then break end "});
        for (const size_t i : block.continues)
        {
            m_edits.push_back({m_tokens[i].start, m_tokens[i].end - m_tokens[i].start, "do break end"});
        }
        for (const size_t i : block.breaks)
        {
            m_edits.push_back(
                {m_tokens[i].start, m_tokens[i].end - m_tokens[i].start, "do " + flag + " = true break end"});
        }
    }

    bool EndsOperand(size_t i) const
    {
        const Token& t = m_tokens[i];
        if (t.kind == TokenKind::kNumber || t.kind == TokenKind::kString)
        {
            return true;
        }
        if (t.kind == TokenKind::kName)
        {
            const std::string_view word = Text(i);
            return !Keywords().count(word) || word == "nil" || word == "true" || word == "false";
        }
        return IsSymbol(i, ")") || IsSymbol(i, "]") || IsSymbol(i, "}") || IsSymbol(i, "...");
    }

    bool StartsOperand(size_t i) const
    {
        const Token& t = m_tokens[i];
        if (t.kind == TokenKind::kNumber || t.kind == TokenKind::kString)
        {
            return true;
        }
        if (t.kind == TokenKind::kName)
        {
            const std::string_view word = Text(i);
            return !Keywords().count(word) || word == "nil" || word == "true" || word == "false" ||
                   word == "not";
        }
        return false;
    }

    // Whether the expression after `until` (token i) reads one of the body's locals.
    bool UntilReadsLocals(size_t untilToken, const Block& block) const
    {
        int depth = 0;
        for (size_t i = untilToken + 1; i < m_tokens.size(); ++i)
        {
            const Token& t = m_tokens[i];
            if (t.kind == TokenKind::kSymbol)
            {
                const std::string_view symbol = Text(i);
                if (symbol == "(" || symbol == "[" || symbol == "{")
                {
                    ++depth;
                }
                else if (symbol == ")" || symbol == "]" || symbol == "}")
                {
                    if (--depth < 0)
                    {
                        return false;
                    }
                }
                else if (symbol == ";" && depth == 0)
                {
                    return false;
                }
            }
            if (depth == 0 && i > untilToken + 1)
            {
                if (t.kind == TokenKind::kName && StatementWords().count(Text(i)))
                {
                    return false;
                }
                if (EndsOperand(i - 1) && StartsOperand(i))
                {
                    return false;
                }
            }
            if (t.kind == TokenKind::kName && block.locals.count(Text(i)) &&
                !(i > 0 && (IsSymbol(i - 1, ".") || IsSymbol(i - 1, ":"))))
            {
                return true;
            }
        }
        return false;
    }

    bool Step(size_t i)
    {
        const Token& token = m_tokens[i];
        if (token.kind != TokenKind::kName)
        {
            return true;
        }
        if (i > 0 && (IsSymbol(i - 1, ".") || IsSymbol(i - 1, ":")))
        {
            return true; // a field name, whatever its spelling
        }
        const std::string_view word = Text(i);
        if (word == "function")
        {
            m_blocks.emplace_back(BlockKind::kFunction);
        }
        else if (word == "while" || word == "for")
        {
            m_blocks.emplace_back(BlockKind::kLoopHead);
        }
        else if (word == "do")
        {
            if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::kLoopHead)
            {
                m_blocks.back().kind = BlockKind::kLoop;
                m_blocks.back().bodyStart = token.end;
            }
            else
            {
                m_blocks.emplace_back(BlockKind::kDo);
            }
        }
        else if (word == "repeat")
        {
            m_blocks.emplace_back(BlockKind::kRepeat);
            m_blocks.back().bodyStart = token.end;
        }
        else if (word == "if")
        {
            m_blocks.emplace_back(BlockKind::kIf);
        }
        else if (word == "end")
        {
            if (!m_blocks.empty() && m_blocks.back().kind != BlockKind::kRepeat)
            {
                const Block block = std::move(m_blocks.back());
                m_blocks.pop_back();
                if (block.kind == BlockKind::kLoop)
                {
                    CloseLoop(block, i);
                }
            }
        }
        else if (word == "until")
        {
            if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::kRepeat)
            {
                const Block block = std::move(m_blocks.back());
                m_blocks.pop_back();
                if (!block.continues.empty() && UntilReadsLocals(i, block))
                {
                    return Fail(i, "'continue' in a repeat loop whose 'until' reads the loop body's locals");
                }
                CloseLoop(block, i);
            }
        }
        else if (word == "local")
        {
            if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::kRepeat)
            {
                size_t j = i + 1;
                if (IsWord(j, "function"))
                {
                    ++j;
                }
                while (j < m_tokens.size() && m_tokens[j].kind == TokenKind::kName)
                {
                    m_blocks.back().locals.insert(Text(j));
                    if (!IsSymbol(j + 1, ","))
                    {
                        break;
                    }
                    j += 2;
                }
            }
        }
        else if (word == "break")
        {
            if (Block* loop = InnermostLoop())
            {
                loop->breaks.push_back(i);
            }
        }
        else if (word == "continue" && !IsContinueName(i))
        {
            Block* loop = InnermostLoop();
            if (loop == nullptr)
            {
                return Fail(i, "'continue' outside a loop");
            }
            loop->continues.push_back(i);
        }
        return true;
    }

    std::string_view m_source;
    std::vector<Token> m_tokens;
    std::vector<Block> m_blocks;
    std::vector<Edit> m_edits;
    int m_loopCount = 0;
    int m_errorLine = 0;
    std::string m_error;
};

bool MentionsContinue(std::string_view source)
{
    for (size_t at = source.find("continue"); at != std::string_view::npos;
         at = source.find("continue", at + 1))
    {
        const bool startsWord = at == 0 || !IsNameChar(source[at - 1]);
        const bool endsWord = at + 8 >= source.size() || !IsNameChar(source[at + 8]);
        if (startsWord && endsWord)
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool LuaContinueRewriter::Rewrite(std::string_view source, std::string& out, int* errorLine,
                                  std::string* error)
{
    if (!MentionsContinue(source))
    {
        out.assign(source);
        return true;
    }
    Scanner scanner(source);
    Rewriter rewriter(source, scanner.Scan());
    return rewriter.Run(out, errorLine, error);
}
