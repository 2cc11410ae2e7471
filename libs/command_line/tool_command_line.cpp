#include "tool_command_line.h"

#include <cstdio>
#include <memory>

namespace torvane::command_line {

namespace {

// CLI11's help layout with the tool's own usage lines on top, then its description, then
// the option groups one blank line apart. After an option's name comes only its value's
// name: the descriptions say in words what is required and what needs what.
class ToolHelpFormatter : public CLI::Formatter {
  public:
    explicit ToolHelpFormatter(std::string usage) : usage_(std::move(usage)) {}

    std::string make_description(const CLI::App *) const override { return ""; }

    std::string make_usage(const CLI::App *app, std::string) const override {
        std::string description = app->get_description();
        description.erase(description.find_last_not_of('\n') + 1);
        return usage_ + "\n\n" + (description.empty() ? "" : description + "\n\n");
    }

    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option *> options) const override {
        return CLI::Formatter::make_group(group, positional, options).substr(1);
    }

    // The positionals come first; a blank line parts them from the option groups.
    std::string make_positionals(const CLI::App *app) const override {
        const std::string positionals = CLI::Formatter::make_positionals(app);
        return positionals.empty() ? positionals : positionals + "\n";
    }

    std::string make_option_opts(const CLI::Option *option) const override {
        const bool takesValue = option->get_type_size() != 0;
        return takesValue ? " " + option->get_type_name() : "";
    }

  private:
    std::string usage_;
};

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// CLI11 words two mistakes in its own terms, "--seed: 1 required N missing" and "progress
// was given a disallowed flag override"; these say them plainly. Other messages stay.
std::string Plainly(const std::string &message) {
    const std::string flagValue = " was given a disallowed flag override";
    if (EndsWith(message, flagValue)) {
        return "--" + message.substr(0, message.size() - flagValue.size()) + " takes no value";
    }
    const size_t colon = message.find(": ");
    if (colon != std::string::npos && EndsWith(message, " missing") &&
        message.find(" required ", colon) != std::string::npos) {
        return message.substr(0, colon) + " needs a value";
    }
    return message;
}

std::string StrayArgument(const std::string &argument) {
    if (argument.size() > 1 && argument[0] == '-') {
        return "unknown option " + argument;
    }
    return "unexpected argument \"" + argument + "\"";
}

} // namespace

void UseToolGrammar(CLI::App &app, const std::string &usage) {
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->disable_flag_override();
    // Help on parse, so that no value anywhere else on the line is checked first.
    app.set_help_flag();
    app.add_flag_callback(
           "-h,--help", [] { throw CLI::CallForHelp(); }, "show this text")
        ->trigger_on_parse();
    // Stray arguments are reported by ParseToolCommandLine, first one first.
    app.allow_extras();
    auto formatter = std::make_shared<ToolHelpFormatter>(usage);
    formatter->column_width(24);
    app.formatter(formatter);
}

CommandLineOutcome ParseToolCommandLine(CLI::App &app, int argc, const char *const *argv,
                                        std::string &error) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        return CommandLineOutcome::ShowHelp;
    } catch (const CLI::ParseError &e) {
        error = Plainly(e.what());
        return CommandLineOutcome::UsageError;
    }
    // "--" ends the options (what follows is positional); CLI11 keeps it among the extras.
    for (const std::string &stray : app.remaining()) {
        if (stray != "--") {
            error = StrayArgument(stray);
            return CommandLineOutcome::UsageError;
        }
    }
    return CommandLineOutcome::Run;
}

void PrintUsageError(const char *tool, const std::string &error) {
    std::fprintf(stderr, "%s: %s\nTry %s --help.\n", tool, error.c_str(), tool);
}

bool ParseOrExit(CLI::App &app, int argc, const char *const *argv, const char *tool,
                 int *exitStatus) {
    std::string error;
    switch (ParseToolCommandLine(app, argc, argv, error)) {
    case CommandLineOutcome::ShowHelp:
        std::fputs(app.help().c_str(), stdout);
        *exitStatus = 0;
        return false;
    case CommandLineOutcome::UsageError:
        PrintUsageError(tool, error);
        *exitStatus = kUsageErrorStatus;
        return false;
    case CommandLineOutcome::Run:
        break;
    }
    return true;
}

} // namespace torvane::command_line
