// The process entry and the runner that creates the application object and drives it from
// start to end.
#pragma once

#include <string>

class StateManager;

// Process exit codes.
constexpr int kExitNormal = 0;
constexpr int kExitInitFailed = 1;
constexpr int kExitStartUpFailed = 2;

// Creates the application, runs Init, the states and the main loop, always shuts down, and
// returns the process exit code: 0 after a normal quit, 1 when Init failed, 2 when the
// start-up could not go on.
int RunApplication(const char* commandLine);

// Adds the client's five states (start-up, title, login, play, shutdown) and changes to the
// start-up state, which leads on to the others.
void AddClientStates(StateManager& states);

// The command line as the program receives it: the arguments after the program name, joined
// by blanks, each holding a blank or being empty enclosed in double quotes.
std::string JoinCommandLine(int argc, const char* const* argv);

// The entry point: the failure handlers and process settings, then the runner. A fault, an
// assertion or running out of memory anywhere ends the process with exit code -1 after the crash
// report.
int ClientMain(int argc, const char* const* argv);
