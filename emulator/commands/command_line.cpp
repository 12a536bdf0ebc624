// Finds the command's name in a command line; see command_line.h.
#include "emulator/commands/command_line.h"

#include "emulator/commands/command_options.h"

CommandCall SplitCommandLine(const std::vector<std::string>& arguments) {
    CommandCall call;
    call.arguments = arguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const OptionSpelling* option = FindKnownOption(arguments[i]);
        if (option != nullptr) {
            if (option->argument != nullptr) ++i;  // its value is no command's name
            continue;
        }
        // An unknown option is left to the command to refuse.
        if (LooksLikeAnOption(arguments[i])) continue;
        if (arguments[i] == "check" || arguments[i] == "try") {
            call.command = arguments[i] == "check" ? Command::Check : Command::Try;
            call.arguments.erase(call.arguments.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return call;
    }
    return call;
}
