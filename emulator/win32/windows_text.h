// Text between the emulator, which holds paths and messages in UTF-8, and
// the wide-character Windows calls, which take any path whatever the code
// page: a folder named "Jürgen" or "测试" is passed through unchanged.
#pragma once

#include <string>
#include <vector>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// The program's arguments after its name, in UTF-8, from the wide command line.
std::vector<std::string> Utf8Arguments();
