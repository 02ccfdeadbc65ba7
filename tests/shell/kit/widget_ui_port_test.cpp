// The port the program installs: file choice through the file-selector
// channel and the dialogs screens register by name.
#include "tests/support/test_registry.h"

#include "app/shell/kit/widget_ui_port.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QTest>

using namespace app;

// Each test builds its own port and checks what it returns. For file choice the test plays the
// plug-in, with a handler on the same channel the port calls; for dialogs it registers one under a
// test name.
class WidgetUiPortTest : public QObject {
    Q_OBJECT

    static engine::MethodChannel fileSelector()
    {
        // A new channel object is made on each call. The handler set through one temporary still
        // answers the port after that object is gone, so it hangs on the messenger and the channel
        // name, not on the object.
        return engine::MethodChannel(engine::defaultMessenger(), QString::fromUtf8(engine::channels::kFileSelector));
    }

private Q_SLOTS:
    // Qt Test runs this after each test row, failed ones included. The handler of the file choice
    // test holds a reference to a local of that test, so it must not stay installed once the
    // function returns.
    void cleanup() { fileSelector().setMethodCallHandler(nullptr); }

    void nameFiltersBecomeTypeGroups_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QVariantList>("groups");
        // The extensions are turned into a list of variants because QVariant equality looks at the
        // held type as well as the content.
        const auto group = [](const QString &label, const QStringList &extensions) {
            return QVariant(QVariantMap{{QStringLiteral("label"), label},
                                        {QStringLiteral("extensions"), QVariant(extensions).toList()}});
        };
        // The text before the parentheses is the label, and each pattern loses its "*.": "*.png
        // *.jpg" gives "png" and "jpg".
        QTest::newRow("labelled") << QStringList{QStringLiteral("Images (*.png *.jpg)")}
                                  << QVariantList{group(QStringLiteral("Images"), {QStringLiteral("png"), QStringLiteral("jpg")})};
        // Without parentheses the whole text is the pattern and the label is empty.
        QTest::newRow("bare patterns") << QStringList{QStringLiteral("*.xlsx")}
                                       << QVariantList{group(QString(), {QStringLiteral("xlsx")})};
        QTest::newRow("every file is no group") << QStringList{QStringLiteral("Tous (*)")} << QVariantList{};
        QTest::newRow("two filters")
            << QStringList{QStringLiteral("PDF (*.pdf)"), QStringLiteral("Excel (*.xlsx *.xls)")}
            << QVariantList{group(QStringLiteral("PDF"), {QStringLiteral("pdf")}),
                            group(QStringLiteral("Excel"), {QStringLiteral("xlsx"), QStringLiteral("xls")})};
    }
    void nameFiltersBecomeTypeGroups()
    {
        QFETCH(QStringList, filters);
        // QTEST fetches the expected value from the "groups" column itself, so only the filters
        // are fetched above.
        QTEST(WidgetUiPort::typeGroupsOf(filters), "groups");
    }

    // The plug-in's answer is the choice; an empty list is a cancel.
    void pickFileAsksTheChannel_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("picked");
        QTest::newRow("chosen") << QVariant(QStringList{QStringLiteral("/home/awa/photo.png")})
                                << QStringLiteral("/home/awa/photo.png");
        QTest::newRow("cancelled") << QVariant(QStringList{}) << QString();
    }
    void pickFileAsksTheChannel()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, picked);
        // Written by the handler while waitFor runs, then read by the checks below, so it is
        // declared before the handler that refers to it.
        engine::MethodCall seen;
        fileSelector().setMethodCallHandler([&seen, answer](const engine::MethodCall &call, const engine::MethodResult &r) {
            seen = call;
            r.success(answer);
        });
        WidgetUiPort port;
        const QStringList filters{QStringLiteral("Images (*.png)")};
        const std::optional<QString> result = QCoro::waitFor(port.pickFile(QStringLiteral("Choisir une photo"), filters));
        QCOMPARE(seen.method, QStringLiteral("openFile"));
        QCOMPARE(seen.argument(QStringLiteral("confirmButtonText")).toString(), QStringLiteral("Choisir une photo"));
        QCOMPARE(seen.argument(QStringLiteral("acceptedTypeGroups")).toList().size(), 1);
        QCOMPARE(result.value_or(QString()), picked);
        // value_or above gives an empty string both for no choice and for a chosen empty path;
        // this line tells them apart, so a cancel has to be an empty optional.
        QCOMPARE(result.has_value(), !picked.isEmpty());
    }

    void dialogsByName()
    {
        // Registration is on the class, so the port created afterwards finds the dialog without
        // being given it.
        WidgetUiPort::registerDialog(QStringLiteral("test/echo"), [](QVariant arguments) -> QCoro::Task<QVariant> {
            co_return arguments.toInt() * 2;
        });
        WidgetUiPort port;
        QCOMPARE(QCoro::waitFor(port.openDialog(QStringLiteral("test/echo"), 21)), QVariant(42));
        // A name nobody registered ends with a null variant instead of leaving the caller waiting.
        QVERIFY(QCoro::waitFor(port.openDialog(QStringLiteral("test/nobody"), 1)).isNull());
    }
};

TAVELO_TEST(WidgetUiPortTest)
#include "widget_ui_port_test.moc"
