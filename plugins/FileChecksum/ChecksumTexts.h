// The checksum tool's texts, for its Qt and its Win32 dialog.
#pragma once

#include "plugins/ToolText.h"

namespace mv::plugins {

// What the program lists for the tool.
inline constexpr const char* ToolName = "File checksums (CRC-32, SHA-1, SHA-256)";
inline constexpr const char* EnglishDescription =
    "Computes the CRC-32, the SHA-1 and the SHA-256 of a file and compares them with a "
    "value you paste, for instance one published beside a download.";
inline constexpr const char* RomanianDescription =
    "Calculeaza CRC-32, SHA-1 si SHA-256 pentru un fisier si le compara cu o valoare "
    "introdusa, de exemplu una publicata langa o descarcare.";

inline constexpr TToolText Title = {"File checksums", "Sume de control"};
inline constexpr TToolText FileText = {"File", "Fisier"};
inline constexpr TToolText ChooseText = {"Choose...", "Alege..."};
inline constexpr TToolText SizeText = {"Size", "Dimensiune"};
inline constexpr TToolText BytesText = {" bytes", " octeti"};
inline constexpr TToolText CompareText = {"Compare with", "Compara cu"};
inline constexpr TToolText ComparePlaceholder = {"paste a CRC-32, SHA-1 or SHA-256 value",
                                                 "lipiti o valoare CRC-32, SHA-1 sau SHA-256"};
inline constexpr TToolText MatchText = {"The value matches.", "Valoarea se potriveste."};
inline constexpr TToolText NoMatchText = {"The value does NOT match.",
                                          "Valoarea NU se potriveste."};
inline constexpr TToolText StopText = {"Stop", "Oprire"};
inline constexpr TToolText CloseText = {"Close", "Inchide"};
inline constexpr TToolText StoppedText = {"Stopped.", "Oprit."};
inline constexpr TToolText UnreadableText = {"The file cannot be read: ",
                                             "Fisierul nu poate fi citit: "};
inline constexpr TToolText AnyFileText = {"All files (*)", "Toate fisierele (*)"};

} // namespace mv::plugins
