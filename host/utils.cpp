/*
 * Gives the program a console for its standard streams and its command line as UTF-8.
 * ReadCommandLineUtf8 hands the process's line to ArgumentsFromCommandLine, which splits it and
 * passes each argument through WideToUtf8. Failures give empty results, not exceptions.
 */
#include "host/utils.h"

#include "engine/engine.h"
#include "host/platform/process.h"

#include <iostream>

namespace host {

void OpenDebugConsole()
{
    if (!platform::allocConsole())
        return;
    if (!platform::reopenStdoutOnConsole())
        platform::duplicateStdoutOnto(1);
    if (!platform::reopenStderrOnConsole())
        platform::duplicateStdoutOnto(2);
    std::ios::sync_with_stdio(true);
    engine::resyncOutputStreams();
}

std::vector<std::string> ArgumentsFromCommandLine(const std::u16string &commandLine)
{
    std::vector<std::u16string> wide;
    if (!platform::splitCommandLine(commandLine, wide))
        return {};
    std::vector<std::string> arguments;
    for (size_t i = 1; i < wide.size(); ++i)
        arguments.push_back(WideToUtf8(wide[i].c_str()));
    return arguments;
}

std::vector<std::string> ReadCommandLineUtf8()
{
    return ArgumentsFromCommandLine(platform::commandLine());
}

std::string WideToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    // The length -1 counts the terminator too: "é" needs 3 bytes, so 2 remain. A result of 0
    // becomes -1 and is caught below.
    const int needed = platform::wideCharToUtf8(text, -1, nullptr, 0) - 1; // without the terminator
    if (needed < 1)
        return {};
    // An explicit length keeps the terminator out of the second conversion.
    int length = 0;
    while (text[length] != 0)
        ++length;
    std::string out(static_cast<size_t>(needed), '\0');
    const int written = platform::wideCharToUtf8(text, length, out.data(), needed);
    if (written == 0)
        return {};
    return out;
}

} // namespace host
