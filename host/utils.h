#pragma once

#include <string>
#include <vector>

namespace host {

// Opens a console window and points standard output and error at it.
void OpenDebugConsole();

// The process's arguments after the program name, as UTF-8 texts.
std::vector<std::string> ReadCommandLineUtf8();

// The same for a given command line; an argument that cannot be converted
// becomes an empty text in its place.
std::vector<std::string> ArgumentsFromCommandLine(const std::u16string &commandLine);

// UTF-16 to UTF-8; the empty text for an absent text or on any failure.
std::string WideToUtf8(const char16_t *text);

} // namespace host
