/*
 * Turns the program's arguments into a filled TCliArguments and a TParseResult that says whether
 * to run, and for which command. Two tables drive everything: the command table gives each CLI11
 * subcommand, and each option row is registered on every command whose bit is in its mask, bound
 * through a member pointer straight to the TCliArguments field it sets. ParseArguments lets CLI11
 * parse first, then settles --version and help, checks the values CLI11 cannot check, and expands
 * wildcards. Only after that does it hand encrypt and decrypt to CheckJobArguments for the rules
 * that join several options. The exported name arrays are the vocabularies whose positions become
 * the stored indexes.
 */
#include "cli/CliArguments.h"

#include "engine/TextCodec.h"
#include "platform/FileSystem.h"
#include "platform/SystemCodePage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

namespace mv::cli {

// The position of a name is the algorithmIndex stored for it, and element 0 is what an absent -a
// gives. The count 6 is written out again at each call below, so those counts must change with the
// array.
const char* const AlgorithmNames[6] = {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"};
// As with the ciphers: the position becomes modeIndex, element 0 is the default, and the count 4
// is repeated at the calls.
const char* const ModeNames[4] = {"cbc", "cfb8", "cfb", "ofb"};
// The index of a name is cast straight to engine::TSfxTarget, so the order here decides which
// target each name selects.
const char* const SfxTargetNames[2] = {"windows", "linux"};

namespace {

// One bit per command, for the commands column of the option table.
constexpr unsigned Enc = CommandBit(TCommand::Encrypt);
constexpr unsigned Dec = CommandBit(TCommand::Decrypt);
constexpr unsigned Wip = CommandBit(TCommand::Wipe);
constexpr unsigned Inf = CommandBit(TCommand::Info);
// Jobs marks rows that apply to both encrypt and decrypt, such as --verify and --force.
constexpr unsigned Jobs = Enc | Dec;

// clang-format off
const TCommandSpec Commands[] = {
    {TCommand::Encrypt, "encrypt", "INPUT...",
     "encrypt files into containers",
     "Encrypts each INPUT into a container of its own: by default beside it, under its name "
     "with the extension replaced by .mvx (.exe with --sfx, .run with --sfx-target linux); "
     "a name without an extension, or "
     "a hidden file such as .profile, gains it. An INPUT of \"-\" is standard input, read to "
     "its end; a pipe into a pipe (-o -) cannot carry the CRC-32 or --compress, whose header "
     "fields are known only at the end.\n\n"
     "The password check value and the CRC-32 of the input are stored unless --no-check and "
     "--no-crc say otherwise: without them a wrong password gives garbage that nothing tells "
     "from the file.\n\n"
     "Every output is worked out before anything is written: when two inputs would get the same "
     "output, or an output is one of the inputs, nothing is done. An existing output is replaced "
     "only after a yes to the question that names it, or with --force. The questions come before "
     "the password, which is asked once for the whole call (twice on a terminal, up to three "
     "times when the two do not match) or read from --password-file.\n\n"
     "Each input gets its job line on standard output. The call goes on after an input that "
     "failed and ends with the exit status of the first failure."},
    {TCommand::Decrypt, "decrypt", "CONTAINER...",
     "restore the files of containers and self-decrypting files",
     "Restores the file of each CONTAINER (a container or a self-decrypting file) under the "
     "name stored in it: by default in the container's own directory. Only the last element of "
     "the stored name is used, so nothing is ever written outside the chosen directory. A "
     "CONTAINER of \"-\" is standard input when it is a file (a container is read by offsets, "
     "not from a pipe).\n\n"
     "Every output is worked out before anything is written: when two containers would restore "
     "the same file, or a file would replace one of the containers, nothing is done. The "
     "questions about existing files come first; the password is asked once for the whole call, "
     "when the first container needs it.\n\n"
     "Each container gets its job line on standard output. The call goes on after a container "
     "that failed and ends with the exit status of the first failure.\n\n"
     "A container that holds no CRC-32 and is not compressed cannot confirm what it restores: "
     "a wrong password gives a file of the right size full of garbage. Its job line then reads "
     "\"Decryption not confirmed\", a warning says why, the exit status is 7, and the result "
     "never replaces a file: one that stands at its name stays as it was, and the result is kept "
     "beside it as NAME.unconfirmed (no question is asked about it)."},
    {TCommand::Info, "info", "FILE...",
     "the plain fields of containers: name, cipher, mode, flags, sizes",
     "Shows what each FILE says about itself, without a password: the stored name, the cipher "
     "and mode, whether a password check value and a CRC-32 are stored, the compression and the "
     "sizes. A self-decrypting file is read too, and said to be one.\n\n"
     "The fields are checked as decrypt checks them: a file that holds no container ends with "
     "exit status 3, a container whose chunk table cannot be right with status 6. With more "
     "than one FILE, each block begins with the file's name."},
    {TCommand::Crc, "crc", "FILE...",
     "the CRC-32 of files, 8 hex digits",
     "Prints the CRC-32 of each FILE (the one a container stores) as 8 hexadecimal digits; with "
     "more than one FILE, each is followed by two spaces and the file's name."},
    {TCommand::Wipe, "wipe", "FILE...",
     "overwrite files, then delete them",
     "Overwrites each FILE with zero bytes (three passes with --secure-wipe), renames it and "
     "deletes it. Only regular files are wiped: a symbolic link is refused, since wiping it "
     "would destroy the file it points to."},
    {TCommand::SelfTest, "selftest", "",
     "run every cipher's known-answer test",
     "Runs the built-in known-answer test of every cipher and prints a line for each; the exit "
     "status is 1 when one of them failed."},
    {TCommand::Help, "help", "[COMMAND]",
     "the commands, or what COMMAND does and its options",
     "Shows the commands, or what COMMAND does and each of its options."},
};

// A row carries a flag member, a value member, or neither; only -a and -m carry neither, and
// ParseArguments binds them by long name to local strings. Rows that repeat a name for different
// masks, such as -d for encrypt and for decrypt, give each command its own help text while binding
// the same field. --check and --crc have fields of their own only so a clash with the --no- form
// can be found; the stored values come from the --no- forms.
const TOptionSpec Options[] = {
    {"-a", "--algorithm", "NAME", Enc,
     "the cipher: twofish (the default), aes, rc2, gost, cast128 or blowfish"},
    {"-m", "--mode", "NAME", Enc,
     "the chaining mode: cbc (the default), cfb8, cfb or ofb"},
    {nullptr, "--check", nullptr, Enc,
     "store an encrypted password check value, so a wrong password is refused at once (the "
     "default); anyone holding the container can use it to test a password guess quickly",
     &TCliArguments::checkAsked},
    {nullptr, "--no-check", nullptr, Enc,
     "store no password check value: a wrong password is then found only by the CRC-32, after "
     "the whole file was decrypted",
     &TCliArguments::noCheck},
    {nullptr, "--crc", nullptr, Enc,
     "store the CRC-32 of the input, unencrypted, compared with the restored file's (the "
     "default; left out, with a note, from a pipe into a pipe, where --crc itself is refused)",
     &TCliArguments::crcAsked},
    {nullptr, "--no-crc", nullptr, Enc,
     "store no CRC-32: without it (and without --compress) nothing confirms a decryption, and "
     "its result never replaces a file",
     &TCliArguments::noCrc},
    {nullptr, "--compress", nullptr, Enc,
     "compress before encrypting (zlib, in chunks); the password check value is always stored",
     &TCliArguments::compress},
    {nullptr, "--sfx", nullptr, Enc,
     "write a self-decrypting program that restores the file by itself, on a system without "
     "Morvane: by default a Windows program (extension .exe), see --sfx-target",
     &TCliArguments::selfExtract},
    {nullptr, "--sfx-target", "SYSTEM", Enc,
     "the system the self-decrypting program runs on: windows (the default; extension .exe, for "
     "a Windows user) or linux (extension .run, for a Linux user); implies --sfx. Each needs its "
     "module beside morvane-cli (extractor-win64.dat, extractor.dat)",
     nullptr, &TCliArguments::sfxTargetName},
    {"-o", "--output", "FILE", Enc,
     "the output of a single INPUT (default: beside it, by the extension rule above); \"-\" "
     "is standard output, and the job lines go to standard error",
     nullptr, &TCliArguments::output},
    {"-d", "--directory", "DIR", Enc,
     "where the outputs go (default: beside each input); a directory given with -r becomes a "
     "tree of containers below DIR",
     nullptr, &TCliArguments::directory},
    {"-d", "--directory", "DIR", Dec,
     "where the restored files go (default: each container's own directory)",
     nullptr, &TCliArguments::directory},
    {"-o", "--output", "FILE", Dec,
     "the file restored from a single CONTAINER, instead of its stored name; \"-\" is "
     "standard output, and the job lines go to standard error",
     nullptr, &TCliArguments::output},
    {"-r", "--recursive", nullptr, Enc,
     "a directory INPUT stands for every regular file below it, each encrypted into its own "
     "container beside it; symbolic links and special files are skipped",
     &TCliArguments::recursive},
    {nullptr, "--name", "NAME", Enc,
     "the name stored for standard input (default: the output's name without its extension, "
     "\"stdin\" for -o -); without -o the output is NAME with the extension, beside or in DIR",
     nullptr, &TCliArguments::storedName},
    {nullptr, "--wipe", nullptr, Enc,
     "wipe each input once its container is complete", &TCliArguments::wipeInput},
    {nullptr, "--wipe", nullptr, Dec,
     "wipe each container once its file is restored", &TCliArguments::wipeInput},
    {nullptr, "--salvage", nullptr, Dec,
     "when a container is damaged, keep what can still be recovered as NAME.salvaged (every "
     "damaged chunk as zero bytes, so the rest keeps its offsets) with a report NAME.salvaged.txt "
     "beside it (numbered when taken); only with a password the check value confirms, never "
     "replacing a file, never wiping; the exit status stays 6. A file at the restored name is "
     "asked about (or replaced with --force) only if the container turns out whole",
     &TCliArguments::salvage},
    {nullptr, "--secure-wipe", nullptr, Jobs,
     "wipe with three passes instead of one; implies --wipe", &TCliArguments::secureWipe},
    {nullptr, "--secure-wipe", nullptr, Wip,
     "three passes (0x00, 0x01, 0x2A) instead of one", &TCliArguments::secureWipe},
    {nullptr, "--verify", nullptr, Jobs,
     "test the output before it gets its name: read it back from the disk and decrypt it "
     "(encrypt) or compare it with what was written (decrypt); a wipe always does this first",
     &TCliArguments::verify},
    {"-f", "--force", nullptr, Jobs,
     "replace an existing output without asking", &TCliArguments::force},
    {nullptr, "--password-file", "FILE", Enc,
     "take the password from the first line of FILE instead of asking twice on the terminal",
     nullptr, &TCliArguments::passwordFile},
    {nullptr, "--password-file", "FILE", Dec,
     "take the password from the first line of FILE instead of asking on the terminal",
     nullptr, &TCliArguments::passwordFile},
    {nullptr, "--codepage", "CP", Dec | Inf,
     "the code page of an old container's 8-bit file name when nothing in it tells: 1250 "
     "(Central European, Romanian) or 1252 (Western); without it the system's language decides "
     "(ro_RO and other Central European locales: 1250). Names Morvane wrote carry their own "
     "reading; others are read in the code page the password opened them with, else by their "
     "letters when only one code page makes words of them, and only then by this",
     nullptr, &TCliArguments::codePage},
    {nullptr, "--password-reading", "READING", Dec,
     "try the password in one reading only: 1250 or 1252 (its bytes in that Windows code page) "
     "or utf8 (its own bytes, as Linux builds before the code pages wrote them); an old "
     "container's 8-bit file name is then read in that code page too. Without it every reading "
     "is tried, and where the container holds neither check value nor CRC-32 the first one is "
     "taken and named",
     nullptr, &TCliArguments::passwordReading},
    {"-q", "--quiet", nullptr, Jobs,
     "no progress line and no job lines; messages still go to standard error",
     &TCliArguments::quiet},
};
// clang-format on

std::string Joined(const char* const* names, size_t count)
{
    // Builds the list shown in error messages: names {"cbc", "cfb8"} with count 2 give "cbc,
    // cfb8".
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? ", " : "") + std::string(names[i]);
    return text;
}

// Exact, case-sensitive match, so "AES" is unknown and gives -1, as does any name not in the first
// count entries.
int IndexOfName(const char* const* names, size_t count, const std::string& name)
{
    for (size_t i = 0; i < count; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

// CLI11 takes all names of an option in one comma-separated string: "-a,--algorithm", or just
// "--check" for a row with no short name.
std::string CliNames(const TOptionSpec& option)
{
    return option.shortName ? std::string(option.shortName) + "," + option.longName
                            : std::string(option.longName);
}

// The command travels with the message, so the caller knows which command the error belongs to.
TParseResult Failure(TCommand command, std::string message)
{
    return {TParseOutcome::Error, std::move(message), command};
}

// What the table cannot say: values checked by name, options that exclude each other, paths that
// would be empty.
TParseResult CheckJobArguments(TCliArguments& arguments, const std::string& algorithm,
                               const std::string& mode, const CLI::App& command)
{
    // Only encrypt has the cipher, mode, check and CRC choices to resolve.
    const TCommand c = arguments.command;
    if (c == TCommand::Encrypt) {
        // Both forms of a pair are recorded separately; without this check the --no- form would
        // silently win.
        if (arguments.checkAsked && arguments.noCheck)
            return Failure(c, "--check and --no-check cannot be given together");
        if (arguments.crcAsked && arguments.noCrc)
            return Failure(c, "--crc and --no-crc cannot be given together");
        // Neither flag given means both values are stored. The positive forms change nothing
        // beyond the clash checks.
        arguments.includePass = !arguments.noCheck;
        arguments.includeCrc = !arguments.noCrc;
        // With no -a the local still holds "twofish", giving index 0.
        arguments.algorithmIndex = IndexOfName(AlgorithmNames, 6, algorithm);
        if (arguments.algorithmIndex < 0)
            return Failure(c, "-a: unknown cipher \"" + algorithm + "\" (one of " +
                                  Joined(AlgorithmNames, 6) + ")");
        arguments.modeIndex = IndexOfName(ModeNames, 4, mode);
        if (arguments.modeIndex < 0)
            return Failure(c, "-m: unknown mode \"" + mode + "\" (one of " + Joined(ModeNames, 4) +
                                  ")");
    }
    // An empty path names nothing; an empty password file name would silently fall back to the
    // terminal.
    for (const TOptionSpec& option : Options)
        if (option.value && (option.commands & CommandBit(c)) &&
            command.count(option.longName) > 0 && (arguments.*option.value).empty())
            return Failure(c, std::string(option.longName) + ": the value is empty");
    // The system of a self-decrypting file: naming one asks for one, as --secure-wipe asks for a
    // wipe.
    if (c == TCommand::Encrypt && command.count("--sfx-target") > 0) {
        // This runs only when --sfx-target was actually given, so an absent option keeps whatever
        // target and --sfx setting the arguments already had.
        const int target = IndexOfName(SfxTargetNames, 2, arguments.sfxTargetName);
        if (target < 0)
            return Failure(c, "--sfx-target: unknown system \"" + arguments.sfxTargetName + "\" (" +
                                  Joined(SfxTargetNames, 2) + ")");
        // Cast straight from the name's index: "windows" gives 0, "linux" gives 1.
        arguments.sfxTarget = static_cast<engine::TSfxTarget>(target);
        arguments.selfExtract = true;
    }
    // The inputs are counted after wildcard expansion, so a single pattern that matches two files
    // is refused here as two inputs.
    if (!arguments.output.empty() && arguments.inputs.size() > 1)
        return Failure(c, "-o names the output of a single input, and " +
                              std::to_string(arguments.inputs.size()) +
                              " were given; use -d DIR for several");
    // -o names the file itself and -d only its directory, so the two cannot both decide where it
    // goes.
    if (!arguments.output.empty() && !arguments.directory.empty())
        return Failure(c, "-o and -d cannot be given together");
    // With -r one directory becomes many outputs, which a single -o cannot name.
    if (!arguments.output.empty() && arguments.recursive)
        return Failure(c, "-o and -r cannot be given together: -r makes an output per file");
    // Wiping with three passes is still wiping.
    if (arguments.secureWipe)
        arguments.wipeInput = true;
    // Counted after --secure-wipe has turned on wipeInput, so the --wipe check below also refuses
    // --secure-wipe with "-".
    const auto standardInputs = std::count(arguments.inputs.begin(), arguments.inputs.end(), "-");
    if (standardInputs > 1)
        return Failure(c, "\"-\" (standard input) can be read only once");
    if (standardInputs > 0 && arguments.wipeInput)
        return Failure(c, "--wipe: standard input (\"-\") is no file that could be wiped");
    // --name only means something when "-" is among the inputs; otherwise it would be silently
    // ignored.
    if (!arguments.storedName.empty() && standardInputs == 0)
        return Failure(c, "--name names what is stored for standard input (\"-\"), which is not "
                          "among the inputs");
    // Standard input has no name to put an extension on.
    if (c == TCommand::Encrypt && standardInputs > 0 && arguments.output.empty() &&
        arguments.storedName.empty())
        return Failure(c, "standard input (\"-\") needs -o FILE, -o - or --name NAME: its "
                          "output has no name to come from");
    // Every check passed: run the command, with no message.
    return {TParseOutcome::Run, {}, c};
}

} // namespace

// The tables are static, so the spans stay valid for the program's whole run.
std::span<const TCommandSpec> CommandSpecs()
{
    return Commands;
}

// Same as for the commands: the span covers the static option table.
std::span<const TOptionSpec> OptionSpecs()
{
    return Options;
}

// Finds a command by its exact subcommand name, or gives nullptr for an unknown name;
// ParseArguments uses it to resolve the topic of help.
const TCommandSpec* FindCommand(const std::string& name)
{
    for (const TCommandSpec& spec : Commands)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

// Version has no row in the table, so it gets Help's entry, as any command without a row does.
// This fallback needs Help to stay the last entry.
const TCommandSpec& SpecOf(TCommand command)
{
    for (const TCommandSpec& spec : Commands)
        if (spec.command == command)
            return spec;
    return Commands[std::size(Commands) - 1]; // Help stands for the program as a whole
}

TParseResult ParseArguments(int argc, const char* const* argv, TCliArguments& arguments)
{
    // A fresh parser is built on every call; options write into the caller's arguments as CLI11
    // parses.
    CLI::App app("morvane-cli", "morvane-cli");
    // The help texts are ours (cli/HelpText.cpp), so -h is an ordinary flag everywhere.
    app.set_help_flag();
    // These two flags belong to the program, not to any command, and are read only after parsing.
    bool programHelp = false;
    bool version = false;
    app.add_flag("-h,--help", programHelp);
    app.add_flag("--version", version);
    // At most one subcommand, and none is allowed so that --version and -h can stand alone; a call
    // with neither a command nor these flags is refused later as "a command is required".
    app.require_subcommand(0, 1);

    // Locals carry the defaults, so an absent -a or -m still resolves to index 0 in
    // CheckJobArguments.
    std::string algorithm = AlgorithmNames[0];
    std::string mode = ModeNames[0];
    std::string helpTopic;
    // A std::map iterates in enum order, not table order. Since at most one subcommand parses,
    // find_if still finds the one chosen.
    std::map<TCommand, CLI::App*> commands;
    // add_flag keeps a reference to the bool that operator[] creates here, and references to
    // std::map elements stay valid as later commands are inserted.
    std::map<TCommand, bool> commandHelp;
    for (const TCommandSpec& spec : Commands) {
        CLI::App* command = app.add_subcommand(spec.name);
        // Each subcommand also loses CLI11's own help, so its -h is an ordinary flag read through
        // commandHelp.
        command->set_help_flag();
        commands[spec.command] = command;
        command->add_flag("-h,--help", commandHelp[spec.command]);
        for (const TOptionSpec& option : Options) {
            // A row is registered only on the commands in its mask, so an option given to any
            // other command is a CLI11 parse error.
            if (!(option.commands & CommandBit(spec.command)))
                continue;
            // Flags bind the bool member directly; valued rows bind the string member; the two
            // rows with neither are told apart by long name.
            if (option.flag)
                command->add_flag(CliNames(option), arguments.*option.flag);
            else if (option.value)
                command->add_option(CliNames(option), arguments.*option.value);
            else if (std::string(option.longName) == "--algorithm")
                command->add_option(CliNames(option), algorithm);
            else
                command->add_option(CliNames(option), mode);
        }
        // help takes one optional topic and selftest takes no operands; every other command
        // collects its positionals into inputs, which they can share because only one subcommand
        // parses.
        if (spec.command == TCommand::Help)
            command->add_option("COMMAND", helpTopic);
        else if (spec.command != TCommand::SelfTest)
            command->add_option("FILE", arguments.inputs);
    }

    try {
        // On success every bound field and local now holds what was given.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // An error is blamed on a subcommand that did parse, or on Help when none did, for example
        // when the command name itself is unknown.
        TCommand failed = TCommand::Help;
        for (const auto& [command, parser] : commands)
            if (parser->parsed())
                failed = command;
        return Failure(failed, error.what());
    }

    // --version wins over everything else, a command or -h included.
    if (version) {
        arguments.command = TCommand::Version;
        return {TParseOutcome::Run, {}, TCommand::Version};
    }
    const auto chosen = std::find_if(commands.begin(), commands.end(),
                                     [](const auto& entry) { return entry.second->parsed(); });
    // A program-level -h wins over any command given after it and shows help for the whole
    // program.
    if (programHelp) {
        arguments.command = TCommand::Help;
        arguments.helpTopic = TCommand::Help;
        return {TParseOutcome::Run, {}, TCommand::Help};
    }
    // Neither flag nor command: there is nothing to run.
    if (chosen == commands.end())
        return Failure(TCommand::Help, "a command is required");
    arguments.command = chosen->first;
    // "encrypt -h" becomes help on encrypt, before any other check, so missing operands do not
    // hide the help.
    if (commandHelp[chosen->first]) {
        arguments.helpTopic = chosen->first;
        arguments.command = TCommand::Help;
        return {TParseOutcome::Run, {}, TCommand::Help};
    }
    switch (arguments.command) {
    case TCommand::Help:
        // Without a topic, helpTopic keeps the value it already had.
        if (!helpTopic.empty()) {
            const TCommandSpec* topic = FindCommand(helpTopic);
            if (!topic)
                return Failure(TCommand::Help, "help: no command \"" + helpTopic + "\"");
            arguments.helpTopic = topic->command;
        }
        return {TParseOutcome::Run, {}, TCommand::Help};
    // These commands need no inputs and no further checks.
    case TCommand::SelfTest:
    case TCommand::Version:
        return {TParseOutcome::Run, {}, arguments.command};
    // The file commands fall through to the operand checks below.
    case TCommand::Encrypt:
    case TCommand::Decrypt:
    case TCommand::Info:
    case TCommand::Crc:
    case TCommand::Wipe:
        break;
    }
    // Only the literal strings "1250" and "1252" pass, so "cp1250" or "1250 " is refused;
    // OldCodePageOf depends on this.
    if (!arguments.codePage.empty() && arguments.codePage != "1250" && arguments.codePage != "1252")
        return Failure(arguments.command, "--codepage: unknown code page \"" + arguments.codePage +
                                              "\" (1250 or 1252)");
    // ReadingOfName converts to false for a name it does not know, such as "utf-8" when the known
    // name is "utf8".
    if (!arguments.passwordReading.empty() && !engine::ReadingOfName(arguments.passwordReading))
        return Failure(arguments.command, "--password-reading: unknown reading \"" +
                                              arguments.passwordReading +
                                              "\" (1250, 1252 or utf8)");
    // What a POSIX shell expands before the program starts, a Windows program expands itself.
    std::vector<std::string> inputs;
    // Each operand is replaced by the names it expands to, in order, before any count or emptiness
    // check looks at inputs.
    for (const std::string& input : arguments.inputs)
        for (std::string& name : platform::ExpandWildcards(input))
            inputs.push_back(std::move(name));
    arguments.inputs = std::move(inputs);
    const TCommandSpec& spec = SpecOf(arguments.command);
    // The message uses the table's operand text, for example "crc: FILE... is missing".
    if (arguments.inputs.empty())
        return Failure(arguments.command,
                       std::string(spec.name) + ": " + spec.operands + " is missing");
    // An empty argument would name no file, and would otherwise reach the commands as a path.
    if (std::find(arguments.inputs.begin(), arguments.inputs.end(), "") != arguments.inputs.end())
        return Failure(arguments.command, "a file path is empty");
    // Only the jobs go on to CheckJobArguments, which needs their CLI11 subcommand to ask which
    // options were actually given.
    if (arguments.command == TCommand::Encrypt || arguments.command == TCommand::Decrypt)
        return CheckJobArguments(arguments, algorithm, mode, *chosen->second);
    // "-" is standard input to the jobs; here it would silently mean a file of that name.
    if (std::find(arguments.inputs.begin(), arguments.inputs.end(), "-") != arguments.inputs.end())
        return Failure(arguments.command, std::string(spec.name) +
                                              " does not read standard input (\"-\"); a file "
                                              "named - is ./-");
    // info, crc and wipe have no option combinations left to check.
    return {TParseOutcome::Run, {}, arguments.command};
}

// Maps the choice to an engine code page: "1250" gives Cp1250 and "1252" gives Cp1252. With no
// choice, the system code page decides, and any system page other than 1250, such as 1251, becomes
// Cp1252.
engine::TCodePage OldCodePageOf(const TCliArguments& arguments)
{
    // The parser let through nothing but 1250, 1252 or nothing; nothing follows the system.
    const int page = arguments.codePage.empty()     ? platform::SystemCodePage()
                     : arguments.codePage == "1250" ? 1250
                                                    : 1252;
    // Every value other than 1250 lands on Cp1252, so the result is always one of the two.
    return page == 1250 ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
}

} // namespace mv::cli
