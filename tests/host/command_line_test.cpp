/*
 * Tests how the host splits a UTF-16 command line into UTF-8 arguments, how it converts single
 * wide strings, and whether arguments survive being joined into a command line and split again.
 * The first two are tables of input and expected output; the last sets process-wide arguments and
 * clears them afterwards.
 */
#include "tests/support/test_registry.h"

#include "host/platform/process.h"
#include "host/utils.h"

#include <QTest>

#include <string>
#include <vector>

using Args = std::vector<std::string>;
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(std::u16string)

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsAfterProgramName_data()
    {
        QTest::addColumn<std::u16string>("commandLine");
        QTest::addColumn<Args>("expected");
        QTest::newRow("no arguments") << std::u16string(u"Tavelo.exe") << Args{};
        QTest::newRow("quoted blank and empty argument")
            << std::u16string(u"Tavelo.exe first \"second arg\" \"\"") << Args{"first", "second arg", ""};
        // The blank inside the quotes belongs to the program name, which must be skipped whole;
        // otherwise "Files\Tavelo\Tavelo.exe" would turn up as an argument.
        QTest::newRow("quoted program path")
            << std::u16string(u"\"C:\\Program Files\\Tavelo\\Tavelo.exe\" --x") << Args{"--x"};
        // A backslash before a quote makes the quote literal, while backslashes elsewhere stand
        // for themselves, so both in c\\d are kept.
        QTest::newRow("escaped quote") << std::u16string(u"Tavelo.exe a\\\"b c\\\\d") << Args{"a\"b", "c\\\\d"};
        // Two backslashes before a quote give one backslash, and the quote still closes the
        // argument.
        QTest::newRow("backslashes before quote")
            << std::u16string(u"Tavelo.exe \"a\\\\\" b") << Args{"a\\", "b"};
        QTest::newRow("non-latin text") << std::u16string(u"Tavelo.exe \u00e9l\u00e8ve \u07d3") << Args{"\xc3\xa9l\xc3\xa8ve", "\xdf\x93"};
        // Half a surrogate pair has no UTF-8 form. The argument becomes empty but keeps its place,
        // so "c" stays third.
        QTest::newRow("unpaired surrogate becomes empty in place")
            << std::u16string(u"Tavelo.exe a ") + char16_t(0xD800) + std::u16string(u" c") << Args{"a", "", "c"};
        QTest::newRow("lone low surrogate") << std::u16string(u"Tavelo.exe ") + char16_t(0xDC41) << Args{""};
    }
    void argumentsAfterProgramName()
    {
        QFETCH(std::u16string, commandLine);
        QFETCH(Args, expected);
        QCOMPARE(host::ArgumentsFromCommandLine(commandLine), expected);
    }

    void wideToUtf8_data()
    {
        QTest::addColumn<std::u16string>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << std::u16string() << QByteArray();
        QTest::newRow("ascii") << std::u16string(u"abc") << QByteArray("abc");
        QTest::newRow("accents") << std::u16string(u"\u00e9") << QByteArray("\xc3\xa9");
        QTest::newRow("surrogate pair") << std::u16string(u"\U0001F600") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("high surrogate alone") << std::u16string(1, char16_t(0xD83D)) << QByteArray();
        // The two halves of the emoji above in the wrong order: each is unpaired, and the whole
        // text is given up.
        QTest::newRow("reversed pair") << std::u16string({char16_t(0xDE00), char16_t(0xD83D)}) << QByteArray();
    }
    void wideToUtf8()
    {
        QFETCH(std::u16string, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(host::WideToUtf8(input.c_str())), expected);
    }

    void absentTextGivesEmpty() { QCOMPARE(host::WideToUtf8(nullptr), std::string()); }

    // The portable layer rebuilds the command line from argv; the arguments
    // must come back unchanged, and a byte that is not UTF-8 spoils only its own.
    void processArgumentsRoundTrip()
    {
        // The hard cases are a4 and a6: once an argument is put in quotes, a final backslash would
        // escape the closing quote unless doubled. The byte 0xff in a5 never occurs in UTF-8.
        std::string a0 = "/opt/Tavelo", a1 = "plain", a2 = "with blank", a3 = "", a4 = "quote\"inside\\",
                    a5 = "bad\xff", a6 = "tail\\";
        char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data()};
        host::platform::setProcessArguments(7, argv);
        // The program name is left out, and a5 comes back empty in its own place.
        QCOMPARE(host::ReadCommandLineUtf8(), (Args{"plain", "with blank", "", "quote\"inside\\", "", "tail\\"}));
        // The arguments are shared by the whole process, so they are cleared for the tests that
        // follow.
        host::platform::setProcessArguments(0, nullptr);
    }
};

TAVELO_TEST(CommandLineTest)
#include "command_line_test.moc"
