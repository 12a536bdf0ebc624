// Which command a command line asks for. The command's name ("check",
// "try") is its first word that is neither an option nor an option's value,
// so options may come before it: `tessel-emulator --dll X try panel.cfg`.
// Without a command's name, the line is a scenario run.
#pragma once

#include <string>
#include <vector>

enum class Command { ScenarioRun, Check, Try };

struct CommandCall {
    Command command = Command::ScenarioRun;
    std::vector<std::string> arguments;  // the line without the command's name
};

CommandCall SplitCommandLine(const std::vector<std::string>& arguments);
