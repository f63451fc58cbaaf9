// The password generator's texts, for its Qt and its Win32 dialog.
#pragma once

#include "plugins/ToolText.h"

namespace mv::plugins {

// What the program lists for the tool.
inline constexpr const char* ToolName = "Password generator";
inline constexpr const char* EnglishDescription =
    "Makes random passwords of the length you choose from lower-case and upper-case "
    "letters, digits and symbols, and copies them to the clipboard for 30 seconds.";
inline constexpr const char* RomanianDescription =
    "Genereaza parole aleatoare de lungimea dorita din litere mici si mari, cifre si "
    "simboluri, si le copiaza in clipboard pentru 30 de secunde.";

inline constexpr TToolText Title = {"Password generator", "Generator de parole"};
inline constexpr TToolText LengthText = {"Length", "Lungime"};
inline constexpr TToolText LowerText = {"Lower-case letters (a-z)", "Litere mici (a-z)"};
inline constexpr TToolText UpperText = {"Upper-case letters (A-Z)", "Litere mari (A-Z)"};
inline constexpr TToolText DigitsText = {"Digits (0-9)", "Cifre (0-9)"};
inline constexpr TToolText SymbolsText = {"Symbols (!#$%&...)", "Simboluri (!#$%&...)"};
inline constexpr TToolText LookAlikeText = {"Leave out look-alikes (I l 1 O 0 o)",
                                            "Fara caractere asemanatoare (I l 1 O 0 o)"};
inline constexpr TToolText GenerateText = {"Generate", "Genereaza"};
inline constexpr TToolText CopyText = {"Copy", "Copiaza"};
inline constexpr TToolText CloseText = {"Close", "Inchide"};
inline constexpr TToolText CopiedText = {"Copied to the clipboard, taken off it again in 30 s.",
                                         "Copiata in clipboard, de unde se sterge dupa 30 s."};
// How long a copied password stays on the clipboard, as password managers keep it.
inline constexpr int ClipboardMilliseconds = 30000;
inline constexpr TToolText NoClassText = {"Choose at least one kind of character.",
                                          "Alegeti cel putin un tip de caractere."};

} // namespace mv::plugins
