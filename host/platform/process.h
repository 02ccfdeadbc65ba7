#pragma once

#include <string>
#include <vector>

namespace host::platform {

// Console: AttachConsole(ATTACH_PARENT_PROCESS), IsDebuggerPresent,
// AllocConsole and the reopening of the standard streams on it.
bool attachParentConsole();
bool isDebuggerPresent();
bool allocConsole();
bool reopenStdoutOnConsole();
bool reopenStderrOnConsole();
void duplicateStdoutOnto(int descriptor);

// CoInitializeEx(apartment-threaded) and CoUninitialize.
void initializeCom();
void uninitializeCom();

// GetCommandLineW: the whole command line of the process, program name first.
std::u16string commandLine();

// The portable layer keeps the process's arguments to rebuild the command
// line from them; the Windows layer ignores this.
void setProcessArguments(int argc, char **argv);

} // namespace host::platform

namespace host::platform {

// CommandLineToArgvW: splits a command line by the Windows rules (blanks
// separate, double quotes group, backslashes escape quotes). None when the
// line cannot be split.
bool splitCommandLine(const std::u16string &commandLine, std::vector<std::u16string> &arguments);

// WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, ...): with no output
// buffer, the size needed; otherwise the bytes written. 0 on invalid input
// (an unpaired surrogate). A length of -1 means "up to and with the
// terminating zero", which is then counted.
int wideCharToUtf8(const char16_t *input, int inputLength, char *output, int outputSize);

} // namespace host::platform
