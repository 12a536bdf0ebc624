// Reads a command line against a command's table of options; see
// option_reader.h.
#include "emulator/commands/option_reader.h"

#include <algorithm>

#include "emulator/commands/command_options.h"
#include "emulator/commands/exit_codes.h"

namespace {

// Names, short names and arguments are padded to this width. A longer one is not cut, so its help
// starts two spaces after it and the column breaks for that line.
constexpr std::size_t kNameColumn = 22;  // the usage's help column starts after it

// Looks only in this command's table, matching the name or short name, and the first match wins.
// --help is not in the table, so it is never found here.
const OptionEntry* FindEntry(const CommandSyntax& syntax, const std::string& argument) {
    for (const OptionEntry& entry : syntax.options) {
        if (Spells(entry.spelling, argument)) return &entry;
    }
    return nullptr;
}

std::string UnknownOptionError(const CommandSyntax& syntax, const std::string& argument) {
    // When FindKnownOption finds the argument, the message names this command, as "--rate is not
    // an option of try"; anything else is an unknown option.
    if (FindKnownOption(argument) != nullptr) {
        return argument + " is not an option of " + syntax.commandName;
    }
    return "unknown option " + argument;
}

std::string SecondOperandError(const CommandSyntax& syntax, const std::string& first,
                               const std::string& second) {
    return "one " + syntax.operand.noun + " at a time: \"" + first + "\" and \"" + second + "\"";
}

// One line of the options' list: "  --dll FILE" padded to the help column,
// then the help, its further lines under its first.
std::string UsageLine(const OptionSpelling& spelling, const std::string& help) {
    std::string line = std::string("  ") + spelling.name;
    if (spelling.shortName != nullptr) line += std::string(", ") + spelling.shortName;
    if (spelling.argument != nullptr) line += std::string(" ") + spelling.argument;
    // For "  --dll FILE" (12 characters) this adds 10 spaces, and the two below start the help at
    // column 24.
    if (line.size() < kNameColumn) line += std::string(kNameColumn - line.size(), ' ');
    line += "  ";
    for (const char c : help) {
        line += c;
        // Each later help line is indented by the same 24 columns, so it sits under the first.
        if (c == '\n') line += std::string(kNameColumn + 2, ' ');
    }
    return line + "\n";
}

}  // namespace

bool Spells(const OptionSpelling& spelling, const std::string& argument) {
    return argument == spelling.name ||
           (spelling.shortName != nullptr && argument == spelling.shortName);
}

// A lone "-" is one character and so is an operand; "--" and "-5" count as options.
bool LooksLikeAnOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

CommandLineReading ReadCommandLine(const CommandSyntax& syntax,
                                   const std::vector<std::string>& arguments) {
    CommandLineReading reading;
    // Only the first error is told; reading goes on so that a --help further
    // on is still seen.
    const auto refuse = [&reading](const std::string& error) {
        if (reading.error.empty()) reading.error = error;
    };
    std::vector<const OptionEntry*> given;
    bool answeredAlone = false;
    std::string operand;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Checked before the table, so --help or -h is seen anywhere on the line, even after an
        // error. The one exception is right after an option that takes a value, where it is taken
        // as that value.
        if (Spells(kHelpOption, argument)) {
            reading.help = true;
            continue;
        }
        const OptionEntry* entry = FindEntry(syntax, argument);
        if (entry == nullptr) {
            if (LooksLikeAnOption(argument)) {
                refuse(UnknownOptionError(syntax, argument));
            } else if (operand.empty()) {
                operand = argument;
            } else {
                refuse(SecondOperandError(syntax, operand, argument));
            }
            continue;
        }
        std::string value;
        if (entry->spelling.argument != nullptr) {
            // The value is the next argument, whatever it looks like: "--dll --quiet" sets the DLL
            // to "--quiet". Only a missing or empty value is refused.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                refuse(argument + " needs a value");
                continue;
            }
            value = arguments[++i];
        }
        // Looked up before the push, so a second occurrence finds the first. Flags may repeat
        // freely, and a refused repeat never reaches take, so the first value stands.
        const bool repeated = std::find(given.begin(), given.end(), entry) != given.end();
        given.push_back(entry);
        // Set before the repeat check, so even a refused repeat of an answers-alone option still
        // spares the operand.
        answeredAlone = answeredAlone || entry->answersAlone;
        if (repeated && !entry->repeatable && entry->spelling.argument != nullptr) {
            refuse(std::string(entry->spelling.name) + " is given twice");
            continue;
        }
        std::string error;
        // Actions run even after an earlier error, so targets may already be written when the line
        // is refused.
        if (!entry->take(value, error)) refuse(error);
    }
    // Refused last, so any error met while reading takes precedence.
    if (operand.empty() && !answeredAlone) refuse(syntax.operand.missing);
    // The operand is stored even for help or an error, and is empty when none was given.
    if (syntax.operand.target != nullptr) *syntax.operand.target = operand;
    return reading;
}

bool ReadOptions(const CommandSyntax& syntax, const std::vector<std::string>& arguments, bool& help,
                 std::string& error) {
    const CommandLineReading reading = ReadCommandLine(syntax, arguments);
    help = reading.help;
    error = reading.help ? std::string() : reading.error;
    return reading.help || reading.error.empty();
}

std::string UsageOf(const CommandSyntax& syntax) {
    std::string usage = syntax.usageHead;
    for (const OptionEntry& entry : syntax.options) usage += UsageLine(entry.spelling, entry.help);
    usage += UsageLine(kHelpOption, "this text");
    return usage + syntax.usageTail;
}

std::optional<int> AnswerWithoutRunning(const CommandSyntax& syntax,
                                        const std::vector<std::string>& arguments, std::ostream& out,
                                        std::ostream& err) {
    const CommandLineReading reading = ReadCommandLine(syntax, arguments);
    if (reading.help) {
        out << UsageOf(syntax);
        return kExitExpectsHeld;
    }
    if (!reading.error.empty()) {
        err << syntax.prefix << ": " << reading.error << "\n\n" << UsageOf(syntax);
        return kExitUsage;
    }
    return std::nullopt;
}
