// Portable implementation of the process-level calls (console, COM, command
// line, UTF-16 conversion) for systems other than Windows.
#include "host/platform/process.h"

#if !defined(_WIN32)

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace host::platform {

namespace {
// Written by setProcessArguments and read by commandLine; empty until the first call.
std::u16string g_commandLine;

void appendUtf16(std::u16string &out, char32_t cp)
{
    // Code points from 0x10000 up need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// UTF-8 to UTF-16. A byte that is not part of valid UTF-8 becomes a lone
// surrogate, so the strict conversion back refuses that argument only.
std::u16string decodeArgument(const std::string &bytes)
{
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            // A continuation byte, or one from 0xF8 up, cannot start a sequence. Such bytes are at
            // least 0x80, so the result lies between 0xDC80 and 0xDCFF, a low surrogate with no
            // high one before it.
            out.push_back(static_cast<char16_t>(0xDC00 + b));
            ++i;
            continue;
        }
        // The whole sequence must fit in what is left: a lead byte with two continuation bytes
        // needs i + 2 to be a valid index.
        bool ok = i + static_cast<size_t>(extra) < bytes.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point allowed for each number of continuation bytes. It rejects
        // overlong forms: 0xC0 0x80 decodes to 0, which is below 0x80.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only the lead byte is consumed, so the bytes after it are examined afresh and valid
            // text behind a broken sequence survives.
            out.push_back(static_cast<char16_t>(0xDC00 + b));
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Quotes one argument so that splitCommandLine gives it back unchanged.
std::u16string quoteArgument(const std::u16string &arg)
{
    // An empty argument needs quotes too, or it would vanish between the separating blanks.
    if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return arg;
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++backslashes;
        } else if (c == u'"') {
            // Backslashes before a quote are doubled and one more escapes the quote itself: one
            // backslash and a quote become three backslashes and a quote.
            out.append(backslashes * 2 + 1, u'\\');
            out.push_back(c);
            backslashes = 0;
        } else {
            out.append(backslashes, u'\\');
            out.push_back(c);
            backslashes = 0;
        }
    }
    // The closing quote comes next, so trailing backslashes are doubled to keep it from being read
    // as an escaped quote.
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
    return out;
}
} // namespace

bool attachParentConsole()
{
    // A program started from a terminal already writes to it.
    return isatty(STDERR_FILENO) || isatty(STDOUT_FILENO);
}

bool isDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field holds the id of the tracing process, 0 when there is none. The prefix is ten
        // characters long, and stol skips the blank that follows it. Without this file the loop
        // never runs and the answer is false.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    }
    return false;
}

bool allocConsole()
{
    // No console windows outside Windows.
    return false;
}

// /dev/tty is the controlling terminal, reached even when stdout was redirected. The old stream is
// closed first, so it is lost if the opening fails.
bool reopenStdoutOnConsole() { return std::freopen("/dev/tty", "w", stdout) != nullptr; }
bool reopenStderrOnConsole() { return std::freopen("/dev/tty", "w", stderr) != nullptr; }

void duplicateStdoutOnto(int descriptor)
{
    dup2(fileno(stdout), descriptor);
}

void initializeCom() {}
void uninitializeCom() {}

void setProcessArguments(int argc, char **argv)
{
    // Starting from empty makes a second call replace the first.
    g_commandLine.clear();
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            g_commandLine.push_back(u' ');
        g_commandLine += quoteArgument(decodeArgument(argv[i] ? argv[i] : ""));
    }
}

std::u16string commandLine()
{
    return g_commandLine;
}

// Reverses quoteArgument. The program name is pushed first even for an empty line, so the list is
// never empty, and a quote left open runs to the end of the line instead of failing.
bool splitCommandLine(const std::u16string &line, std::vector<std::u16string> &arguments)
{
    arguments.clear();
    size_t i = 0;
    const size_t n = line.size();

    // The program name: up to the next blank, or between quotes, with no escapes.
    std::u16string program;
    if (i < n && line[i] == u'"') {
        ++i;
        while (i < n && line[i] != u'"')
            program.push_back(line[i++]);
        if (i < n)
            ++i;
    } else {
        while (i < n && line[i] != u' ' && line[i] != u'\t')
            program.push_back(line[i++]);
    }
    arguments.push_back(program);

    for (;;) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool inQuotes = false;
        while (i < n) {
            const char16_t c = line[i];
            if ((c == u' ' || c == u'\t') && !inQuotes)
                break;
            if (c == u'\\') {
                size_t count = 0;
                while (i < n && line[i] == u'\\') {
                    ++count;
                    ++i;
                }
                // Backslashes escape only in front of a quote. An even run gives half its length
                // and leaves the quote to the next pass as a delimiter; an odd run also gives a
                // literal quote, so three backslashes and a quote yield one backslash and a quote.
                if (i < n && line[i] == u'"') {
                    arg.append(count / 2, u'\\');
                    if (count % 2 == 1) {
                        arg.push_back(u'"');
                        ++i;
                    }
                } else {
                    arg.append(count, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                // A doubled quote inside quotes stands for one quote.
                if (inQuotes && i + 1 < n && line[i + 1] == u'"') {
                    arg.push_back(u'"');
                    i += 2;
                    continue;
                }
                // A quote switches grouping without ending the argument: ab"c d"e is the single
                // argument abc de.
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // Pushed even when empty, which keeps a bare pair of quotes as an argument.
        arguments.push_back(arg);
    }
    return true;
}

int wideCharToUtf8(const char16_t *input, int inputLength, char *output, int outputSize)
{
    if (!input)
        return 0;
    size_t length = 0;
    // A negative length requires zero-terminated input. With a length given, no terminator is
    // added to the output.
    if (inputLength < 0) {
        while (input[length] != 0)
            ++length;
        ++length; // the terminator is converted and counted too
    } else {
        length = static_cast<size_t>(inputLength);
    }
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
        char32_t cp = input[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= length || input[i + 1] < 0xDC00 || input[i + 1] > 0xDFFF)
                return 0;
            // Joins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // increment skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (input[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return 0;
        }
        if (cp < 0x80) {
            bytes.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // For example, 0x20AC becomes 0xE2 0x82 0xAC.
            bytes.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    if (!output || outputSize == 0)
        return static_cast<int>(bytes.size());
    // Checked before copying, so a buffer that is too small is left untouched.
    if (static_cast<size_t>(outputSize) < bytes.size())
        return 0;
    bytes.copy(output, bytes.size());
    return static_cast<int>(bytes.size());
}

} // namespace host::platform

#endif
