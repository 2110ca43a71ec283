/*
 * Turns the program's arguments into an Invocation to carry out or a UsageError to print. parse()
 * settles what the first argument alone decides, then hands a known command to command(), which
 * sends start and help to their own methods and reads the rest itself. These methods share the
 * cursor next_: option() moves it past an option and its value, and the loops move it past plain
 * arguments. The first error found ends the parse and is returned as it is.
 */
#include "command_line.h"

#include "duration.h"
#include "messages.h"
#include "until_time.h"

namespace kelo::cli {

namespace {

using Action = Invocation::Action;

// `spec` points into the command table; `value` stays empty for an option that takes none.
struct OptionUse {
    const OptionSpec* spec = nullptr;
    std::optional<std::string> value;
};

class Parser {
public:
    Parser(const std::vector<std::string>& arguments, std::time_t now)
        : args_(arguments), now_(now) {}

    ParseResult parse();

private:
    ParseResult command(const CommandSpec& spec);
    ParseResult start(const CommandSpec& spec);
    ParseResult help(const CommandSpec& spec);
    // Reads the option at args_[next_]; an error for one the command does not have.
    std::variant<OptionUse, UsageError> option(const CommandSpec& spec);

    // Held by reference, so the vector must outlive the parser; parseCommandLine uses the parser
    // up within one expression.
    const std::vector<std::string>& args_;
    std::time_t now_;
    // Starts at 1 because args_[0] is the command's name, which parse() reads itself.
    std::size_t next_ = 1;
};

// A lone "-" counts as a plain argument. "--" passes this test, which is why command() looks for
// it first.
bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

bool looksLikeNegativeNumber(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

Invocation invocationOf(Action action, std::string helpTopic = {}) {
    Invocation invocation;
    invocation.action = action;
    invocation.helpTopic = std::move(helpTopic);
    return invocation;
}

// The command's name goes into the text and into `command`, as in "stop: unexpected argument 'x'"
// with command "stop".
UsageError error(const CommandSpec& spec, const std::string& message) {
    return {std::string(spec.name) + ": " + message, std::string(spec.name)};
}

ParseResult Parser::parse() {
    // A default Invocation has the action Tray. This test has to come before the one for unknown
    // options, which would refuse "-platform".
    if (args_.empty() || isToolkitOption(args_[0]))
        return Invocation{};
    const std::string& first = args_[0];
    if (first == "--help" || first == "-h") {
        if (args_.size() > 1)
            return UsageError{say("unexpected argument '{}' after {}", {args_[1], first})};
        return invocationOf(Action::ShowHelp);
    }
    if (first == "--version") {
        if (args_.size() > 1)
            return UsageError{say("unexpected argument '{}' after {}", {args_[1], first})};
        return invocationOf(Action::ShowVersion);
    }
    if (looksLikeOption(first))
        return UsageError{say("unknown option '{}'", {first})};
    const CommandSpec* spec = findCommand(first);
    if (!spec)
        return UsageError{say("unknown command '{}'", {first})};
    return command(*spec);
}

std::variant<OptionUse, UsageError> Parser::option(const CommandSpec& spec) {
    // The caller has checked that next_ is in range. From here on next_ is past the option, so it
    // points at a possible value.
    const std::string& argument = args_[next_++];
    const std::size_t equals = argument.find('=');
    // Without "=", `equals` is npos and the whole argument is the name. "--until=17:30" gives the
    // name "--until" and, below, the value "17:30".
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = findOption(spec.options, name);
    if (!option)
        return error(spec, say("unknown option '{}'", {name}));
    OptionUse use{option, std::nullopt};
    if (option->valueName.empty()) {
        if (equals != std::string::npos)
            return error(spec, say("option '{}' takes no value", {name}));
        return use;
    }
    if (equals != std::string::npos) {
        // "--until=" yields an empty value, not a missing one, so it is left to the time parser to
        // judge.
        use.value = argument.substr(equals + 1);
    } else if (next_ < args_.size()) {
        // The next argument is taken whatever it looks like: in "--until --quiet" the value is
        // "--quiet".
        use.value = args_[next_++];
    } else {
        return error(spec, say("option '{}' needs a value ({})", {name, option->valueName}));
    }
    return use;
}

ParseResult Parser::command(const CommandSpec& spec) {
    switch (spec.verb) {
    case Verb::Start:
        return start(spec);
    case Verb::Help:
        return help(spec);
    case Verb::Stop:
    case Verb::Status:
    case Verb::Run:
        break;
    }
    Invocation invocation;
    invocation.action = spec.verb == Verb::Stop     ? Action::Stop
                        : spec.verb == Verb::Status ? Action::Status
                                                    : Action::Run;
    while (next_ < args_.size()) {
        const std::string& argument = args_[next_];
        if (argument == "--") {
            ++next_;
            break;
        }
        // The first plain argument ends the options. In "run make -j4" the loop stops at "make",
        // so "-j4" stays with the command.
        if (!looksLikeOption(argument))
            break;
        const auto use = option(spec);
        if (const auto* failure = std::get_if<UsageError>(&use))
            return *failure;
        // This is the long name from the table even when the short one was typed, so "-q" is
        // compared as "--quiet".
        const std::string_view name = std::get<OptionUse>(use).spec->name;
        // Help wins at once: arguments after it are not looked at, but an error before it has
        // already been returned.
        if (name == "--help")
            return invocationOf(Action::ShowHelp, std::string(spec.name));
        if (name == "--json")
            invocation.json = true;
        else if (name == "--quiet")
            invocation.quiet = true;
        else if (name == "--display")
            invocation.display = true;
    }
    if (spec.verb == Verb::Run) {
        // Reached by "run" alone and also by "run --", since the separator has been stepped over.
        if (next_ == args_.size())
            return error(
                spec, say("no command given ({})", {"kelo run [--display] -- COMMAND [ARG...]"}));
        invocation.command.assign(args_.begin() + static_cast<std::ptrdiff_t>(next_), args_.end());
        return invocation;
    }
    if (next_ < args_.size())
        return error(spec, say("unexpected argument '{}'", {args_[next_]}));
    return invocation;
}

ParseResult Parser::start(const CommandSpec& spec) {
    Invocation invocation = invocationOf(Action::Start);
    std::optional<std::string> duration;
    std::optional<std::string> until;
    bool display = false;
    bool noDisplay = false;
    while (next_ < args_.size()) {
        const std::string& argument = args_[next_];
        // Has to precede the option test, which "-5m" would pass too and then be reported as an
        // unknown option.
        if (looksLikeNegativeNumber(argument))
            return error(spec, say("invalid duration '{}': {}",
                                   {argument, say("a duration cannot be negative")}));
        if (!looksLikeOption(argument)) {
            if (duration)
                return error(spec, say("unexpected argument '{}'", {argument}));
            duration = argument;
            ++next_;
            continue;
        }
        const auto use = option(spec);
        if (const auto* failure = std::get_if<UsageError>(&use))
            return *failure;
        const OptionUse& used = std::get<OptionUse>(use);
        const std::string_view name = used.spec->name;
        if (name == "--help")
            return invocationOf(Action::ShowHelp, std::string(spec.name));
        if (name == "--until") {
            if (until)
                return error(spec, say("option '{}' is given twice", {name}));
            until = used.value;
        }
        // Flags are collected with |=, so repeating one changes nothing and a later option does
        // not clear an earlier one.
        display |= name == "--display";
        noDisplay |= name == "--no-display";
        invocation.quiet |= name == "--quiet";
    }
    if (display && noDisplay)
        return error(spec, say("{} and {} cannot be used together", {"--display", "--no-display"}));
    // With neither flag, `display` stays absent, which differs from false. With --no-display
    // alone, the local `display` is false and that is what gets stored.
    if (display || noDisplay)
        invocation.display = display;
    // Both would set `seconds`, so accepting the two together would let one silently override the
    // other.
    if (duration && until)
        return error(spec, say("give either a DURATION or --until, not both"));
    if (duration) {
        const auto seconds = parseDuration(*duration);
        if (const auto* failure = std::get_if<ParseFailure>(&seconds))
            return error(spec, say("invalid duration '{}': {}", {*duration, failure->reason}));
        invocation.seconds = std::get<std::uint32_t>(seconds);
    }
    if (until) {
        // The time becomes a number of seconds counted with now_, so the Invocation carries a
        // length and no end time.
        const auto seconds = parseUntil(*until, now_);
        if (const auto* failure = std::get_if<ParseFailure>(&seconds))
            return error(spec, say("invalid time '{}': {}", {*until, failure->reason}));
        invocation.seconds = std::get<std::uint32_t>(seconds);
    }
    return invocation;
}

ParseResult Parser::help(const CommandSpec& spec) {
    Invocation invocation = invocationOf(Action::ShowHelp);
    while (next_ < args_.size()) {
        const std::string& argument = args_[next_];
        if (looksLikeOption(argument)) {
            const auto use = option(spec);
            if (const auto* failure = std::get_if<UsageError>(&use))
                return *failure;
            // The table gives this command no option but --help, so an option read without error
            // needs no further look.
            continue; // help --help is help
        }
        if (!invocation.helpTopic.empty())
            return error(spec, say("unexpected argument '{}'", {argument}));
        // Checked here so that a topic in the Invocation is the name of a command in the table.
        if (!findCommand(argument))
            return error(spec, say("unknown command '{}'", {argument}));
        invocation.helpTopic = argument;
        ++next_;
    }
    return invocation;
}

} // namespace

ParseResult parseCommandLine(const std::vector<std::string>& arguments, std::time_t now) {
    return Parser(arguments, now).parse();
}

} // namespace kelo::cli
