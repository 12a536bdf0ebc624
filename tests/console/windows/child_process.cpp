// Child processes for the command-line tests. The output goes to a file
// rather than a pipe, so that a child that never ends cannot block the test.
#include "child_process.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <vector>

ChildResult RunChild(const std::string& commandLine, const std::string& workFolder,
                     unsigned long timeLimitMilliseconds) {
    // Starts as not finished with exit code 0, which is what is returned, with the reason in
    // output, when the file cannot be created or the child cannot be started.
    ChildResult result{false, 0, ""};
    const std::string outputPath = workFolder + "child-output.txt";
    // bInheritHandle TRUE, together with CreateProcessA's inherit flag, lets the child write to
    // this file handle.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // CREATE_ALWAYS empties output left by an earlier child; FILE_SHARE_READ lets the file be
    // opened for reading.
    const HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        result.output = "cannot create " + outputPath;
        return result;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    // Both streams share one handle, so their text interleaves in the file in the order it is
    // written.
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    // CreateProcessA needs a writable, NUL-terminated command buffer, so the string is copied into
    // one.
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        workFolder.c_str(), &startup, &process);
    // Closing the parent's copy right after the start leaves the child as the only writer.
    CloseHandle(output);
    if (!started) {
        result.output = "cannot start: " + commandLine;
        return result;
    }
    result.finished = WaitForSingleObject(process.hProcess, timeLimitMilliseconds) == WAIT_OBJECT_0;
    if (!result.finished) {
        // The killed child's exit code becomes 99, which the result then reports; the second wait
        // lets it end fully before its handles are closed and the file is read.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    result.exitCode = exitCode;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream file(outputPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    result.output = text.str();
    return result;
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}
