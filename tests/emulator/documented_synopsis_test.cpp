// Every synopsis of a command that a page shows (README.md, each page of
// docs/, the kit's README kit/README.md) against the command's own table of
// options, and the synopsis that each command's usage text starts with: a
// page offers no option that the command refuses, nor one with another
// argument, and a synopsis that lists options lists them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/commands/check_command.h"
#include "emulator/commands/command_line.h"
#include "emulator/commands/command_options.h"
#include "emulator/commands/options.h"
#include "emulator/commands/try_options.h"
#include "support/source_paths.h"

namespace {

// An option as a synopsis writes it: "--hidden-windows" and "strict|run"
// ("" for a flag).
using ShownOptions = std::map<std::string, std::string>;

struct Synopsis {
    std::string where;    // "docs/check-and-try.md:13"
    std::string command;  // "check", "try", or "" for a scenario run
    ShownOptions options;
};

// The options of a synopsis's text: each "[--name ARGUMENT]" or "[--name]".
ShownOptions OptionsShownIn(const std::string& text) {
    static const std::regex option(R"(\[(--[a-z-]+)(?: ([^\]]+))?\])");
    ShownOptions shown;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        shown[(*it)[1]] = (*it)[2];
    }
    return shown;
}

// A synopsis is a line of a code block that starts with "tessel-emulator "
// or "usage: tessel-emulator " (a line that starts with "$ " is a command
// run, not a synopsis), with the lines under it that start with blanks and
// a "[".
std::vector<Synopsis> SynopsesIn(const std::string& text, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    const std::regex head(R"(^(?:usage: )?tessel-emulator(?: (check|try)\b)?(.*)$)");
    const std::regex continuation(R"(^\s+\[)");
    std::vector<Synopsis> found;
    bool inCode = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("```", 0) == 0) {
            inCode = !inCode;
            continue;
        }
        std::smatch match;
        if (!inCode || !std::regex_match(lines[i], match, head)) continue;
        Synopsis synopsis{name + ":" + std::to_string(i + 1), match[1], {}};
        std::string written = match[2];
        while (i + 1 < lines.size() && std::regex_search(lines[i + 1], continuation)) {
            written += lines[++i];
        }
        synopsis.options = OptionsShownIn(written);
        found.push_back(synopsis);
    }
    return found;
}

// The options of a command's table, as its usage lists them (--help left
// out: every command takes it).
ShownOptions OptionsOfTable(const CommandSyntax& syntax) {
    ShownOptions table;
    for (const OptionEntry& entry : syntax.options) {
        table[entry.spelling.name] = entry.spelling.argument != nullptr ? entry.spelling.argument : "";
    }
    return table;
}

struct Commands {
    EmulatorOptions run;
    TryOptions tryOptions;
    CheckOptions check;

    CommandSyntax SyntaxOf(const std::string& command) {
        if (command == "check") return CheckSyntax(check);
        if (command == "try") return TrySyntax(tryOptions);
        return RunSyntax(run);
    }
};

// Where the synopsis and the command's table disagree, one line each.
std::vector<std::string> Disagreements(const Synopsis& synopsis) {
    Commands commands;
    const ShownOptions table = OptionsOfTable(commands.SyntaxOf(synopsis.command));
    const std::string command = synopsis.command.empty() ? "a scenario run" : synopsis.command;
    std::vector<std::string> found;
    const auto say = [&found, &synopsis](std::initializer_list<std::string> parts) {
        std::string line = synopsis.where + ": ";
        for (const std::string& part : parts) line += part;
        found.push_back(line);
    };
    for (const auto& [name, argument] : synopsis.options) {
        const auto known = table.find(name);
        if (known == table.end()) {
            say({name, " is not an option of ", command});
        } else if (argument != known->second) {
            say({name, " takes ", known->second, ", not ", argument});
        }
    }
    // "[options]" lists none; a synopsis that lists some lists all but
    // --version, which answers alone.
    if (synopsis.options.empty()) return found;
    for (const auto& entry : table) {
        if (entry.first != "--version" && synopsis.options.count(entry.first) == 0) {
            say({command, "'s synopsis leaves out ", entry.first});
        }
    }
    return found;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DocumentedSynopsis, EveryPagesSynopsisMatchesTheCommandsOptions) {
    const std::filesystem::path root = std::filesystem::path(ExamplesDir()).parent_path();
    std::vector<std::filesystem::path> pages = {root / "README.md", root / "kit" / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    }
    std::set<std::string> commandsShown;
    for (const std::filesystem::path& page : pages) {
        ASSERT_TRUE(std::filesystem::exists(page)) << page;
        const std::string name = std::filesystem::relative(page, root).generic_string();
        for (const Synopsis& synopsis : SynopsesIn(ReadText(page), name)) {
            commandsShown.insert(synopsis.command);
            EXPECT_EQ(Lines(Disagreements(synopsis)), "");
        }
    }
    EXPECT_EQ(commandsShown, (std::set<std::string>{"", "check", "try"}));
}

// Every command line a page shows ("$ tessel-emulator ...", a trailing
// backslash going on on the next line, a "# ..." remark left out) is one its
// command reads without a usage error: each option it gives is one that
// command takes, with a value it accepts. The kit's test runs them.
TEST(DocumentedSynopsis, EveryCommandLineAPageShowsIsReadWithoutAUsageError) {
    const std::filesystem::path root = std::filesystem::path(ExamplesDir()).parent_path();
    std::vector<std::filesystem::path> pages = {root / "README.md", root / "kit" / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    }
    const std::string prompt = "$ tessel-emulator ";
    std::size_t lines = 0;
    for (const std::filesystem::path& page : pages) {
        std::istringstream text(ReadText(page));
        for (std::string line; std::getline(text, line);) {
            if (line.rfind(prompt, 0) != 0) continue;
            std::string command = line.substr(prompt.size());
            while (!command.empty() && command.back() == '\\' && std::getline(text, line)) {
                command.pop_back();
                command += line;
            }
            // A comment after the command is no part of it.
            const std::size_t comment = command.find(" #");
            if (comment != std::string::npos) command.resize(comment);
            std::vector<std::string> words;
            std::istringstream split(command);
            for (std::string word; split >> word;) words.push_back(word);
            const CommandCall call = SplitCommandLine(words);
            Commands commands;
            const std::string name = call.command == Command::Check ? "check"
                                     : call.command == Command::Try ? "try"
                                                                    : "";
            const CommandLineReading reading = ReadCommandLine(commands.SyntaxOf(name), call.arguments);
            // --help is answered whatever else the line holds.
            EXPECT_EQ(reading.help ? "" : reading.error, "") << page.filename() << ": " << command;
            ++lines;
        }
    }
    EXPECT_GE(lines, 10u);
}

// Each command's usage starts with its own synopsis, held to its table too.
TEST(DocumentedSynopsis, EachUsageStartsWithItsOwnSynopsis) {
    for (const std::string command : {"", "check", "try"}) {
        Commands commands;
        const std::vector<Synopsis> synopses =
            SynopsesIn("```\n" + UsageOf(commands.SyntaxOf(command)) + "```\n", "usage");
        ASSERT_FALSE(synopses.empty()) << command;
        EXPECT_EQ(synopses.front().command, command);
        EXPECT_EQ(Lines(Disagreements(synopses.front())), "");
    }
}

// The reading itself: an option of another command, another argument and
// an option left out are each found.
TEST(DocumentedSynopsis, AnOptionTheCommandRefusesIsFound) {
    const std::vector<Synopsis> synopses = SynopsesIn(
        "```\ntessel-emulator check PANEL_CFG [--gauges DIR]... [--rate N]\n"
        "                      [--dll PATH] [--addon ADDON_XML] [--lint-stock]\n"
        "                      [--disable RULE]... [--format text|json]\n```\n",
        "page.md");
    ASSERT_EQ(synopses.size(), 1u);
    EXPECT_EQ(Lines(Disagreements(synopses[0])),
              "page.md:2: --dll takes FILE, not PATH\n"
              "page.md:2: --rate is not an option of check\n"
              "page.md:2: check's synopsis leaves out --hidden-windows\n");
    // A command run is no synopsis; nor is a line outside a code block.
    EXPECT_TRUE(SynopsesIn("```\n$ tessel-emulator check p.cfg --rate 3\n```\n"
                           "tessel-emulator check [--rate N]\n",
                           "page.md")
                    .empty());
}

}  // namespace
