// The user's console: the terminal questions and passwords are asked on (the controlling
// terminal of the process on POSIX, the console window on Windows), never data piped into
// standard input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace mv::platform {

// A terminal to ask on can be opened.
bool ConsoleAvailable();
// Standard error goes to a terminal (a progress line can be drawn there).
bool StderrIsConsole();
// The width of the terminal standard error goes to, in columns; 80 when unknown.
size_t ConsoleWidth();

// Shows prompt on the terminal and reads one line, with echo off when secret, into buffer (at
// most capacity bytes kept, the rest of a longer line dropped; a closing CR removed). False on end
// of input, an error or an interrupt (the echo is restored in every case, and a newline is
// written so the next output starts on a line of its own).
bool ReadConsoleLine(const std::string& prompt, bool secret, char* buffer, size_t capacity,
                     size_t& length);

// The process's console writes and reads UTF-8 (on Windows its code pages are set to it; a
// POSIX terminal takes the bytes as they are).
void UseUtf8Console();
// The console window is this program's alone: it was opened for it (a double click on Windows)
// and closes when it ends, so a last message must wait for the user. Never on POSIX.
bool ConsoleIsOwn();

// Writes text where the prompts go: the terminal the answers come from (standard error when it
// cannot be written).
void WriteToConsole(const std::string& text);

// UTF-8 text onto stream (standard output or error). On Windows, where the stream is a console,
// through the console's wide output, so every character shows whatever the console's code page;
// elsewhere, and into files and pipes, the bytes as they are.
void WriteText(std::FILE* stream, const std::string& text);

} // namespace mv::platform
