// Runs a program as a child process and collects its exit code and its
// output (standard output and standard error together).
#pragma once

#include <string>

struct ChildResult {
    bool finished;  // false when it was still running at the time limit (then ended)
    unsigned long exitCode;
    std::string output;
};

// `commandLine` as CreateProcess takes it; the output goes through a file in
// `workFolder`.
ChildResult RunChild(const std::string& commandLine, const std::string& workFolder,
                     unsigned long timeLimitMilliseconds);

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();
