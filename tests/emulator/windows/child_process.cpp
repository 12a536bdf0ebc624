// Child processes for the command-line tests. The output goes to a file
// rather than a pipe, so that a child that never ends cannot block the test.
// Command lines and folders are UTF-8 and reach Windows as wide characters.
#include "child_process.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <vector>

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

ChildResult RunChild(const std::string& commandLine, const std::string& workFolder,
                     unsigned long timeLimitMilliseconds) {
    ChildResult result{false, 0, ""};
    // One output file per child process of this test program, so that tests
    // run side by side (ctest -j) do not share one.
    static long children = 0;
    const std::string outputPath = workFolder + "child-output-" + std::to_string(GetCurrentProcessId()) +
                                   "-" + std::to_string(++children) + ".txt";
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = CreateFileW(Wide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        result.output = "cannot create " + outputPath;
        return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    const std::wstring wideCommand = Wide(commandLine);
    std::vector<wchar_t> command(wideCommand.begin(), wideCommand.end());
    command.push_back(L'\0');
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        Wide(workFolder).c_str(), &startup, &process);
    CloseHandle(output);
    if (!started) {
        result.output = "cannot start: " + commandLine;
        return result;
    }
    result.finished = WaitForSingleObject(process.hProcess, timeLimitMilliseconds) == WAIT_OBJECT_0;
    if (!result.finished) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    result.exitCode = exitCode;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream file(Wide(outputPath).c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    file.close();
    result.output = text.str();
    DeleteFileW(Wide(outputPath).c_str());
    return result;
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}
