/*
 * Builds the usage text and turns argv into TExtractorArguments. Parsing walks argv once from
 * index 1: plain flags set their booleans, and value options are matched by Names and read by
 * TakeValue, which takes either the "=VALUE" tail or the next word and moves the index past it.
 * The first unknown word, missing value or empty value ends parsing with false and a message in
 * error. A repeated option simply assigns again, so the last one given wins.
 */
#include "sfx/ExtractorArguments.h"

#include "engine/TextCodec.h"

#include <algorithm>
#include <string_view>

namespace mv::sfx {

std::string UsageText(const std::string& programName)
{
    // Under "usage: NAME": as many columns as the name has characters, not bytes.
    const size_t columns =
        static_cast<size_t>(std::count_if(programName.begin(), programName.end(), [](char c) {
            // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a name such
            // as "ąb", three bytes, takes two columns.
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    // Seven is the width of "usage: ", so the continuation lines start under the first option.
    const std::string indent(columns + 7, ' ');
    return "usage: " + programName + " [-d DIR] [-f] [--verify] [--salvage]\n" + indent +
           "[--password-file FILE] [-q]\n" + indent +
           "--info\n"
           "Restores the file that is encrypted inside this program, under its stored name.\n"
           "  -d, --directory DIR   restore into DIR (default: the current directory; on a\n"
           "                        console window of its own, as after a double click on\n"
           "                        Windows, the folder of this program)\n"
           "  -f, --force           replace an existing file without asking\n"
           "  --verify              read the restored file back from the disk and compare it\n"
           "                        with what was written before giving it its name\n"
           "  --salvage             if the container inside is damaged, keep what can be\n"
           "                        recovered as NAME.salvaged (damaged chunks as zero\n"
           "                        bytes) with a report NAME.salvaged.txt; exit status 6\n"
           "  --password-file FILE  take the password from the first line of FILE\n"
           "                        (without it the password is asked on the terminal)\n"
           "  --password-reading R  try the password as 1250, 1252 or utf8 only (its\n"
           "                        bytes in that Windows code page, or its own)\n"
           "  -q, --quiet           no progress line and no result line\n"
           "  --info                show the stored name, cipher and flags; no password\n"
           "  -h, --help            this help\n"
           "Exit status: 0 restored; 1 any other failure; 2 the command line is wrong;\n"
           "3 no encrypted file inside; 4 wrong password; 5 the restored file's CRC-32\n"
           "differs (kept as NAME.crc-mismatch); 6 a damaged container; 7 restored but\n"
           "not confirmed (no CRC-32 inside: a wrong password would give garbage; kept\n"
           "as NAME.unconfirmed beside a file of its name); 8 the test of the restored\n"
           "file failed; 128+N ended by signal N (130: Ctrl-C).\n";
}

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it is missing or
// empty (an empty directory or file name would silently mean something else).
bool TakeValue(std::string_view word, std::string_view name, int argc, const char* const* argv,
               int& i, std::string& value, std::string& error)
{
    // For "--directory=out" the name is 11 characters long and word[11] is '=', so the value is
    // "out"; "-d" alone never takes this branch.
    if (word.size() > name.size() && word[name.size()] == '=')
        value = std::string(word.substr(name.size() + 1));
    else if (i + 1 < argc)
        value = argv[++i];
    else {
        error = std::string(name) + ": a value is missing";
        return false;
    }
    // Covers both forms, so "--directory=" with nothing after the '=' fails here as well.
    if (value.empty()) {
        error = std::string(name) + ": the path is empty";
        return false;
    }
    return true;
}

// Matches the exact option or the option followed by '=', so "--password-filex" is not taken for
// "--password-file".
bool Names(std::string_view word, std::string_view name)
{
    return word == name || (word.size() > name.size() && word.substr(0, name.size()) == name &&
                            word[name.size()] == '=');
}

} // namespace

bool ParseExtractorArguments(int argc, const char* const* argv, TExtractorArguments& arguments,
                             std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-f" || word == "--force")
            arguments.force = true;
        else if (word == "-q" || word == "--quiet")
            arguments.quiet = true;
        else if (word == "--info")
            arguments.info = true;
        else if (word == "--verify")
            arguments.verify = true;
        else if (word == "--salvage")
            arguments.salvage = true;
        else if (word == "-h" || word == "--help")
            arguments.help = true;
        else if (word == "-d" || Names(word, "--directory")) {
            // Passes the spelling that was used, so a missing-value error names "-d" or
            // "--directory" as typed.
            if (!TakeValue(word, word == "-d" ? "-d" : "--directory", argc, argv, i,
                           arguments.directory, error))
                return false;
        } else if (Names(word, "--password-reading")) {
            std::string reading;
            if (!TakeValue(word, "--password-reading", argc, argv, i, reading, error))
                return false;
            // ReadingOfName gives an empty optional for a name it does not know, which is turned
            // into the error below.
            arguments.passwordReading = engine::ReadingOfName(reading);
            if (!arguments.passwordReading) {
                error =
                    "--password-reading: unknown reading \"" + reading + "\" (1250, 1252 or utf8)";
                return false;
            }
        } else if (Names(word, "--password-file")) {
            if (!TakeValue(word, "--password-file", argc, argv, i, arguments.passwordFile, error))
                return false;
        } else {
            error = "unknown argument \"" + std::string(word) + "\"";
            return false;
        }
    }
    // Reaching the end means every word was understood; fields not given keep their defaults from
    // the struct.
    return true;
}

} // namespace mv::sfx
