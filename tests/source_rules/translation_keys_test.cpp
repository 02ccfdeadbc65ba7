/*
 * Extracts the translation keys named in source text and checks each against the French JSON
 * table. A first test fixes, on small samples, which call forms yield a key; the second applies
 * the same extraction to the sources under app and collects the keys without usable text. Minimum
 * counts on the table and on the keys found keep that second test from passing on empty input.
 */
#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A key missing from the French table shows as the key itself on screen:
// every key the sources name must be there.
class TranslationKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsKeysInEveryLookupForm_data()
    {
        QTest::addColumn<QString>("code");
        // When true, entry( and group( calls also count as lookups, as the menu table names its
        // keys through them.
        QTest::addColumn<bool>("menuTable");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("shorthand") << R"(label->setText(t("common_save"));)" << false << QStringList{"common_save"};
        QTest::newRow("wrapped") << R"(AppTranslations::tr(QStringLiteral("nav_alerts_title")))" << false
                                 << QStringList{"nav_alerts_title"};
        // Only the first argument is a key: "count" is a parameter name in the same call and must
        // not be reported.
        QTest::newRow("with parameters")
            << "AppTranslations::trParams(QStringLiteral(\"otp_code_incomplete\"),\n  {{QStringLiteral(\"count\"), n}})"
            << false << QStringList{"otp_code_incomplete"};
        QTest::newRow("helpers") << R"(tc("settings_x", 2); notifyError("profile_y"); validationKey("validation_z");)"
                                 << false << QStringList{"settings_x", "profile_y", "validation_z"};
        QTest::newRow("commented out") << "// t(\"gone_key\")\n/* t(\"gone_too\") */ t(\"kept\")" << false
                                       << QStringList{"kept"};
        // at("x") ends in the same characters as the t("...") shorthand, so the helper name has to
        // match as a whole word.
        QTest::newRow("not a lookup") << R"(setObjectName(QStringLiteral("login_button")); at("x");)" << false
                                      << QStringList{};
        // A key held in a variable has no text to extract, so the table check below does not cover
        // such calls.
        QTest::newRow("key held in a variable") << "AppTranslations::tr(item.titleKey)" << false << QStringList{};
        QTest::newRow("menu table") << R"(entry("nav_users", "/users", Action::Push); group("nav_finance", "", "");)"
                                    << true << QStringList{"nav_users", "nav_finance"};
        // The same call as in the menu row, but with the flag off, gives nothing.
        QTest::newRow("entry elsewhere") << R"(entry("nav_users"))" << false << QStringList{};
    }
    void findsKeysInEveryLookupForm()
    {
        QFETCH(QString, code);
        QFETCH(bool, menuTable);
        QFETCH(QStringList, keys);
        QStringList found;
        for (const sourcerules::KeyUse &use : sourcerules::translationKeysUsed(code, menuTable))
            found << use.key;
        // The lists are compared in order, so the scanner must return keys in the order they
        // appear in the code.
        QCOMPARE(found, keys);
    }

    void everyKeyUsedIsInTheFrenchTable()
    {
        QFile file(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations/fr_FR.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A parse failure gives an empty object here rather than an error; the size check that
        // follows turns it into a failure.
        const QJsonObject french = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(french.size() > 1000);
        int used = 0;
        QStringList missing;
        for (const sourcerules::SourceFile &source : sourcerules::sourceFiles({"app"})) {
            // One file name switches on the menu forms. If the menu table moves to another file
            // name, its keys drop out of the check.
            const bool menuTable = source.path.endsWith(QLatin1String("/menu_model.cpp"));
            for (const sourcerules::KeyUse &use : sourcerules::translationKeysUsed(source.text, menuTable)) {
                // Counts uses, not distinct keys: a key looked up three times adds three.
                ++used;
                // A value that is not a string, or is only blanks, counts as missing just like an
                // absent key.
                if (!french.value(use.key).isString() || french.value(use.key).toString().trimmed().isEmpty())
                    missing << QStringLiteral("%1:%2 %3").arg(source.path).arg(use.line).arg(use.key);
            }
        }
        // The scan still sees the lookups (a changed helper name would let
        // every key through unchecked).
        QVERIFY2(used > 200, qPrintable(QString::number(used)));
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("keys missing from the French table:\n") + missing.join(QLatin1Char('\n'))));
    }
};

TAVELO_TEST(TranslationKeysTest)
#include "translation_keys_test.moc"
