/*
 * Checks the translation tables from both sides: how a key and a locale become a text, and whether
 * the JSON tables agree with one another. Before each test row, init() loads the source tables,
 * and the tests then look texts up through AppTranslations or walk the maps that keys() returns.
 * The loaded tables and the current locale are shared by the whole process, so init() restores the
 * first and cleanup() the second. French is the reference table: the other two may lack keys but
 * may not add any.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <optional>

using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;

namespace {

QString sourceTables()
{
    // The macro is a string literal set at compile time and joined to the path, so the tests read
    // the source tree whatever the working directory is.
    return QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations");
}

// Returns each placeholder occurrence in sorted order with duplicates kept. Two translations may
// therefore order their placeholders differently and still compare equal, but using one twice
// instead of once counts as a difference.
QStringList placeholders(const QString &text)
{
    // Matches both forms, @name and {name}. A letter or underscore must follow the at sign, so "a
    // @ b" yields nothing, while "Page {current} sur {total}" yields {current} and {total}.
    static const QRegularExpression pattern(QStringLiteral(R"(@[A-Za-z_]\w*|\{\w+\})"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

// Returns void because QVERIFY leaves the enclosing function with a plain return. The file is
// closed when the helper ends, so its content is on disk before a caller loads the folder.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class AppTranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row, not once per class. The reload matters because
    // missingOrBrokenTableFallsBackToFrench() leaves its small temporary tables loaded.
    void init()
    {
        QVERIFY(AppTranslations::loadFrom(sourceTables()));
    }

    void cleanup()
    {
        CurrentLocale::instance().setLocale(std::nullopt);
    }

    void lookupFallsBackInOrder_data()
    {
        QTest::addColumn<QString>("locale"); // empty: no current locale
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // With no current locale the key itself comes back, although French has a text for it. The
        // French fallback applies only once some locale is set, even an unsupported one such as
        // de_DE.
        QTest::newRow("no locale gives the key") << "" << "nav_bottom_scolarites" << "nav_bottom_scolarites";
        QTest::newRow("fr_FR") << "fr_FR" << "nav_bottom_scolarites" << "Scolarité";
        QTest::newRow("en_US") << "en_US" << "nav_bottom_scolarites" << "Tuition";
        QTest::newRow("en_GB reads the en table") << "en_GB" << "nav_bottom_scolarites" << "Tuition";
        QTest::newRow("fr_CA reads the fr table") << "fr_CA" << "common_save" << "Enregistrer";
        QTest::newRow("language without country") << "en" << "common_save" << "Save";
        QTest::newRow("nko text") << "nko_GN" << "common_cancel" << "ߊ߬ ߓߊ߬ߕߏ߬";
        QTest::newRow("nko without country") << "nko" << "event_type_autre" << "ߘߏ߫ ߟߎ߬";
        QTest::newRow("key missing in nko shows French") << "nko_GN" << "validation_min_length"
                                                         << "Minimum @count caractères";
        QTest::newRow("French-only key in English") << "en_US" << "inscription_form_step_confirmation"
                                                    << "Confirmation";
        QTest::newRow("unsupported language shows French") << "de_DE" << "nav_home" << "Accueil";
        QTest::newRow("unknown key everywhere") << "en_US" << "no_such_key_anywhere" << "no_such_key_anywhere";
        QTest::newRow("language name in French") << "fr_FR" << "language_french" << "Français";
        QTest::newRow("language name in English") << "en_US" << "language_french" << "Français";
        QTest::newRow("multi-line text") << "fr_FR" << "app_update_available_body"
                                         << "Version installée : @current\nNouvelle version : @latest";
    }

    void lookupFallsBackInOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // An empty column stands for no locale at all and must not reach fromString(). The
        // explicit optional gives both branches of the conditional a common type.
        const std::optional<AppLocale> current =
            locale.isEmpty() ? std::nullopt : std::optional<AppLocale>(AppLocale::fromString(locale));
        QCOMPARE(AppTranslations::lookup(key, current), expected);
        // lookup() was given the locale directly, whereas tr() takes it from CurrentLocale.
        // Running each row through both keeps the two paths in step.
        CurrentLocale::instance().setLocale(current);
        QCOMPARE(AppTranslations::tr(key), expected);
    }

    void groupsWithoutNkoShowFrench_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("djomy_") << "djomy_title";
        QTest::newRow("2fa_") << "2fa_verify_title";
        QTest::newRow("entete_recu_") << "entete_recu_page_title";
        QTest::newRow("paiement_frais_") << "paiement_frais_fourniture_header_title";
        QTest::newRow("notes_import_") << "notes_import_excel";
    }

    void groupsWithoutNkoShowFrench()
    {
        QFETCH(QString, key);
        const QString french = AppTranslations::lookup(key, AppLocale::frFR());
        // An unknown key is returned unchanged in every locale, so without this check a key absent
        // from all tables would pass the comparison below.
        QVERIFY(french != key);
        QCOMPARE(AppTranslations::lookup(key, AppLocale::nkoGN()), french);
    }

    void parameterisedLookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("French") << "fr_FR" << "validation_min_length" << "count" << "8" << "Minimum 8 caractères";
        QTest::newRow("English") << "en_US" << "validation_min_length" << "count" << "8" << "Minimum 8 characters";
        // Only total is supplied, so @total becomes 30 and @shown stays in the text as written.
        QTest::newRow("only the named parameter") << "fr_FR" << "classement_results_filtered_count" << "total" << "30"
                                          << "@shown / 30 élève(s) affiché(s)";
        // Passing current=2 leaves {current} untouched, because trParams() fills only the @name
        // form.
        QTest::newRow("brace form left to the screen") << "fr_FR" << "common_page_info" << "current" << "2"
                                                       << "Page {current} sur {total}";
        QTest::newRow("missing key") << "fr_FR" << "no_such_key" << "count" << "1" << "no_such_key";
    }

    void parameterisedLookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        CurrentLocale::instance().setLocale(AppLocale::fromString(locale));
        QCOMPARE(AppTranslations::trParams(key, {{name, value}}), expected);
    }

    void parametersAreFilledInOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // "@n" must not eat the start of "@name".
        QTest::newRow("shared prefix") << "@n destinataire(s) pour @name" << "3 destinataire(s) pour Awa";
        // A value that looks like a placeholder stays as it is.
        QTest::newRow("value not rescanned") << "Élève : @name (@count)" << "Élève : @count (12)";
        QTest::newRow("no parameter named") << "Total : @total" << "Total : @total";
        QTest::newRow("lone at sign") << "a @ b" << "a @ b";
    }

    void parametersAreFilledInOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QMap<QString, QString> params{{QStringLiteral("n"), QStringLiteral("3")},
                                      {QStringLiteral("name"), QStringLiteral("Awa")}};
        // The row is picked by its tag, so the string must match the one in the data function.
        // Here name is "@count" and count is "12": a single pass gives "Élève : @count (12)",
        // while replacing one parameter after the other could turn the inserted "@count" into 12
        // as well.
        if (QTest::currentDataTag() == QByteArray("value not rescanned"))
            params = {{QStringLiteral("name"), QStringLiteral("@count")}, {QStringLiteral("count"), QStringLiteral("12")}};
        QCOMPARE(AppTranslations::fillParams(text, params), expected);
    }

    void tablesMapHasTheThreeLocales()
    {
        const auto tables = AppTranslations::keys();
        // Compared as sets, since the order of the locales carries no meaning. Both iterators must
        // come from the same local map.
        QCOMPARE(QSet<QString>(tables.keyBegin(), tables.keyEnd()),
                 QSet<QString>({QStringLiteral("fr_FR"), QStringLiteral("en_US"), QStringLiteral("nko_GN")}));
    }

    void everyCatalogueKeyIsInFrench()
    {
        QFile list(QStringLiteral(TAVELO_SOURCE_DIR "/tests/shell/translation_catalogue_keys.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        const auto french = AppTranslations::keys().value(QStringLiteral("fr_FR"));
        int count = 0;
        QStringList missing;
        while (!list.atEnd()) {
            const QString key = QString::fromUtf8(list.readLine()).trimmed();
            if (key.isEmpty())
                continue;
            ++count;
            // value() gives an empty string for an absent key, so this catches both a key that is
            // not in the table and one with no text.
            if (french.value(key).isEmpty())
                missing.append(key);
        }
        // Counts the non-blank lines, so a shortened or empty list cannot pass unnoticed. Adding
        // or removing a key in the list means changing this number too.
        QCOMPARE(count, 4544);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join(QLatin1Char(' '))));
    }

    void otherTablesOnlyTranslateFrenchKeys()
    {
        const auto tables = AppTranslations::keys();
        const auto french = tables.value(QStringLiteral("fr_FR"));
        for (const QString &name : {QStringLiteral("en_US"), QStringLiteral("nko_GN")}) {
            const auto table = tables.value(name);
            // An empty table would skip the loop below and pass without checking anything.
            QVERIFY(!table.isEmpty());
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                QVERIFY2(french.contains(it.key()), qPrintable(name + QLatin1Char(' ') + it.key()));
                QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(name + QLatin1Char(' ') + it.key()));
            }
        }
    }

    void frenchOnlyKeysAndGroupsWithoutNko()
    {
        const auto tables = AppTranslations::keys();
        const auto english = tables.value(QStringLiteral("en_US"));
        const auto nko = tables.value(QStringLiteral("nko_GN"));
        const QStringList frenchOnly = {
            QStringLiteral("inscription_form_step_confirmation"), QStringLiteral("inscription_form_confirmation_title"),
            QStringLiteral("inscription_form_confirmation_resume"),
            QStringLiteral("inscription_form_confirmation_identity"),
            QStringLiteral("inscription_form_confirmation_parent"), QStringLiteral("inscription_form_confirmation_eleve"),
            QStringLiteral("inscription_form_confirmation_programme"),
            QStringLiteral("inscription_form_confirmation_frais"),
            QStringLiteral("scolarite_payment_compte_service_unavailable")};
        for (const QString &key : frenchOnly)
            QVERIFY2(!english.contains(key), qPrintable(key));
        // The size difference must equal the nine keys listed above. A new French key without an
        // English text therefore fails here until it is translated or added to the list.
        QCOMPARE(tables.value(QStringLiteral("fr_FR")).size() - english.size(), frenchOnly.size());

        const QStringList noNko = {QStringLiteral("djomy_"), QStringLiteral("2fa_"), QStringLiteral("entete_recu_"),
                                   QStringLiteral("config_entete_"), QStringLiteral("paiement_frais_"),
                                   QStringLiteral("scolarite_djomy_"), QStringLiteral("config_2fa_"),
                                   QStringLiteral("notes_import_"), QStringLiteral("notes_export_"),
                                   QStringLiteral("notes_download_"), QStringLiteral("transfert_form_"),
                                   QStringLiteral("config_document_"), QStringLiteral("config_carte_")};
        for (auto it = nko.cbegin(); it != nko.cend(); ++it) {
            for (const QString &prefix : noNko)
                QVERIFY2(!it.key().startsWith(prefix), qPrintable(it.key()));
        }
    }

    void translationsKeepTheFrenchPlaceholders()
    {
        const auto tables = AppTranslations::keys();
        const auto french = tables.value(QStringLiteral("fr_FR"));
        // The English delete prompt names the user; the French one does not.
        const QSet<QString> allowed = {QStringLiteral("en_US/users_delete_message")};
        // Mismatches are gathered first so that one run reports them all, each as locale/key, the
        // same form the allowed set uses.
        QStringList mismatches;
        for (const QString &name : {QStringLiteral("en_US"), QStringLiteral("nko_GN")}) {
            const auto table = tables.value(name);
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                if (allowed.contains(name + QLatin1Char('/') + it.key()))
                    continue;
                if (placeholders(it.value()) != placeholders(french.value(it.key())))
                    mismatches.append(name + QLatin1Char('/') + it.key());
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char(' '))));
        // These two checks keep the exception honest: once both languages use the same
        // placeholders here, the test fails and the allowed entry has to go.
        QVERIFY(placeholders(tables.value(QStringLiteral("en_US")).value(QStringLiteral("users_delete_message")))
                    .contains(QStringLiteral("{name}")));
        QVERIFY(placeholders(french.value(QStringLiteral("users_delete_message"))).isEmpty());
    }

    void missingOrBrokenTableFallsBackToFrench()
    {
        testsupport::TempDir dir;
        writeFile(dir.filePath(QStringLiteral("fr_FR.json")), R"({"k": "texte", "only_fr": "seul"})");
        writeFile(dir.filePath(QStringLiteral("en_US.json")), "{ not json");
        // One table is malformed and the nko_GN one does not exist, so loading reports false, yet
        // the French table stays usable for the lookups below.
        QVERIFY(!AppTranslations::loadFrom(dir.path()));
        QCOMPARE(AppTranslations::lookup(QStringLiteral("k"), AppLocale::enUS()), QStringLiteral("texte"));
        QCOMPARE(AppTranslations::lookup(QStringLiteral("only_fr"), AppLocale::nkoGN()), QStringLiteral("seul"));
        // A table that could not be read leaves no empty entry behind; only fr_FR is listed.
        QCOMPARE(AppTranslations::keys().size(), 1);
    }

    void defaultFolderHoldsTheShippedTables()
    {
        // The build copies the assets beside the module, where the program
        // reads them when nobody points elsewhere.
        const QString folder = AppTranslations::defaultDirectory();
        QCOMPARE(folder, QStringLiteral(TAVELO_BIN_DIR "/data/assets/translations"));
        if (!QFileInfo::exists(folder))
            QSKIP("assets not copied into this build yet");
        // Holds what init() loaded from the source tree. It must be taken before loadFrom()
        // replaces the tables, or the comparison would set the copied folder against itself.
        const auto shipped = AppTranslations::keys();
        QVERIFY(AppTranslations::loadFrom(folder));
        QCOMPARE(AppTranslations::keys(), shipped);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
TAVELO_TEST(AppTranslationsTest)
#include "app_translations_test.moc"
