// Runs a program as a child process and collects its exit code and its
// output (standard output and standard error together).
#pragma once

#include <string>

struct ChildResult {
    bool finished;  // false when it was still running at the time limit (then ended)
    unsigned long exitCode;
    std::string output;
};

// `commandLine` as CreateProcess takes it, in UTF-8; the output goes through
// a file in `workFolder`, where the child runs.
ChildResult RunChild(const std::string& commandLine, const std::string& workFolder,
                     unsigned long timeLimitMilliseconds);

// `text` (UTF-8) in UTF-16, for the wide Windows calls.
std::wstring Wide(const std::string& text);

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();
