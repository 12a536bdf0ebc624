// Reads a command's arguments against its table of options, and writes its
// usage text from the same table. A command is described once, as a
// CommandSyntax: its operand, its options (each one entry: a spelling from
// command_options.h, its help line, what its value sets) and the text
// around the options in its usage.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// An option's spellings and the argument it takes; an option keeps its
// spelling in every command that takes it.
struct OptionSpelling {
    const char* name;       // "--dll"
    const char* shortName;  // "-q", or nullptr
    const char* argument;   // "FILE" as the usage shows it; nullptr for a flag
};

// Takes an option's value ("" for a flag); false with `error` set when the
// value is refused.
using OptionAction = std::function<bool(const std::string& value, std::string& error)>;

struct OptionEntry {
    OptionSpelling spelling;
    std::string help;           // the usage's description; '\n' between its lines
    bool repeatable = false;    // each value kept (--gauges); otherwise given once at most
    bool answersAlone = false;  // --version: needs no operand
    OptionAction take;
};

// The one operand a command takes: the scenario, the panel.cfg.
struct OperandSyntax {
    std::string* target = nullptr;
    std::string noun;     // "panel.cfg": "one panel.cfg at a time: ..."
    std::string missing;  // "no panel.cfg given"
};

struct CommandSyntax {
    std::string prefix;       // "tessel-emulator try", as usage errors start
    std::string commandName;  // "try", "check", "a scenario run": "--rate is not an option of try"
    OperandSyntax operand;
    std::vector<OptionEntry> options;  // --help, -h is every command's own and is not listed
    std::string usageHead;             // the usage text before the options
    std::string usageTail;             // and after them
};

struct CommandLineReading {
    bool help = false;  // --help or -h was given: the usage is the answer, whatever else is wrong
    std::string error;  // the first usage error; empty when the line was read
};

// `argument` is the option's name or its short name.
bool Spells(const OptionSpelling& spelling, const std::string& argument);

// "-x" or "--x"; a lone "-" is an operand.
bool LooksLikeAnOption(const std::string& argument);

// Reads `arguments` (those of the command, options and its operand in any
// order) through the table's actions. Each usage error is refused with a
// message that names the option: "--dll needs a value", "--dll is given
// twice", "unknown option --fast", "--rate is not an option of try".
CommandLineReading ReadCommandLine(const CommandSyntax& syntax,
                                   const std::vector<std::string>& arguments);

// ReadCommandLine as a yes or no: true for a line to run, and for --help
// (`help` then set); false with `error` set for a usage error.
bool ReadOptions(const CommandSyntax& syntax, const std::vector<std::string>& arguments, bool& help,
                 std::string& error);

// The usage text: the head, a line an option (name and argument in a
// column, then its help), the tail.
std::string UsageOf(const CommandSyntax& syntax);

// The part of a command that comes before its run: reads the arguments;
// prints the usage to `out` for --help (exit 0), or the error and the usage
// to `err` for a usage error (exit 2). Nothing when the command is to run.
std::optional<int> AnswerWithoutRunning(const CommandSyntax& syntax,
                                        const std::vector<std::string>& arguments, std::ostream& out,
                                        std::ostream& err);
