// The `continue` statement over a stock Lua 5.1 interpreter: a source rewrite that keeps every
// token on its line, so compile and run-time error positions still point at the script's lines.
#pragma once

#include <string>
#include <string_view>

class LuaContinueRewriter
{
public:
    // Rewrites every loop whose body holds a `continue` of its own. Returns false with the line
    // and the message of the first fault (a `continue` outside a loop, a `repeat` whose `until`
    // reads the body's locals, an unfinished long string or comment); `out` is then unspecified.
    // A text without the word is copied as it is.
    static bool Rewrite(std::string_view source, std::string& out, int* errorLine, std::string* error);
};
