// Where the application's info and error lines go; the application holds none by default, so
// its log lines are dropped.
#pragma once

class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void Write(const char* text) = 0;
};
