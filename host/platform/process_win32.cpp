// Windows implementation of the process-level calls.
#include "host/platform/process.h"

#if defined(_WIN32)

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <io.h>
#include <cstdio>

namespace host::platform {

// Fails when the parent has no console or this process already has one.
bool attachParentConsole() { return ::AttachConsole(ATTACH_PARENT_PROCESS) != 0; }
bool isDebuggerPresent() { return ::IsDebuggerPresent() != 0; }
bool allocConsole() { return ::AllocConsole() != 0; }

bool reopenStdoutOnConsole()
{
    FILE *unused = nullptr;
    // CONOUT$ names the attached console's screen buffer, so a console must be attached or
    // allocated first.
    return freopen_s(&unused, "CONOUT$", "w", stdout) == 0;
}

bool reopenStderrOnConsole()
{
    FILE *unused = nullptr;
    return freopen_s(&unused, "CONOUT$", "w", stderr) == 0;
}

void duplicateStdoutOnto(int descriptor) { _dup2(_fileno(stdout), descriptor); }

void initializeCom() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitializeCom() { ::CoUninitialize(); }

void setProcessArguments(int, char **) {}

std::u16string commandLine()
{
    // wchar_t is 16 bits wide on Windows, so the cast keeps the units; the returned string is a
    // copy.
    return reinterpret_cast<const char16_t *>(::GetCommandLineW());
}

bool splitCommandLine(const std::u16string &line, std::vector<std::u16string> &arguments)
{
    arguments.clear();
    int count = 0;
    // For an empty line this call gives the path of the running program as the sole argument.
    wchar_t **argv = ::CommandLineToArgvW(reinterpret_cast<const wchar_t *>(line.c_str()), &count);
    if (!argv)
        return false;
    // The strings share one block with argv, so they are copied before a single LocalFree releases
    // it all.
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(reinterpret_cast<const char16_t *>(argv[i]));
    ::LocalFree(argv);
    return true;
}

int wideCharToUtf8(const char16_t *input, int inputLength, char *output, int outputSize)
{
    // CP_UTF8 requires the last two arguments to be null.
    return ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, reinterpret_cast<const wchar_t *>(input),
                                 inputLength, output, outputSize, nullptr, nullptr);
}

} // namespace host::platform

#endif
