// The built-in legal texts and the reading of a text into sections.
#include "tests/support/test_registry.h"

#include "app/modules/settings/data/legal_documents.h"

#include <QTest>

using app::AppLocale;
using app::LegalDocuments;
using app::LegalDocumentType;
using app::LegalSection;

// QFETCH and addColumn carry values in QVariant, which needs these types declared to Qt's
// meta-type system.
Q_DECLARE_METATYPE(LegalSection)
Q_DECLARE_METATYPE(app::LegalDocumentType)
Q_DECLARE_METATYPE(QList<LegalSection>)

namespace {

// Leaving out the intro means that the section has none, which is not the same as an empty one.
LegalSection legalSection(const QString &number, const QString &title, const QString &body,
                          std::optional<QString> intro = std::nullopt)
{
    return LegalSection{number, title, body, std::move(intro)};
}

QString describeSections(const QList<LegalSection> &sections)
{
    QStringList lines;
    for (const LegalSection &s : sections)
        lines << QStringLiteral("[%1|%2|%3|%4]").arg(s.number, s.title, s.body, s.intro.value_or(QStringLiteral("<none>")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class LegalDocumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows set the rules of the reader: blocks are parted by an empty line, a block opening
    // with digits, a full stop and a title starts a section, and text before the first section
    // becomes that section's intro.
    void parsesBlocksIntoSections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<LegalSection>>("expected");

        // No text and blank text both give an empty list, not one empty section.
        QTest::newRow("empty text") << QString() << QList<LegalSection>{};
        QTest::newRow("blank lines only") << QStringLiteral("\n\n  \n\n") << QList<LegalSection>{};
        // The date comes before any heading, so it goes to section 1 as its intro and section 2
        // has none. The single line break in "Un texte.\nSuite." stays inside the body.
        QTest::newRow("date line then two sections")
            << QStringLiteral("Mise à jour : mai\n\n1. Objet\nUn texte.\nSuite.\n\n2. Contact\nÉcrire.")
            << QList<LegalSection>{legalSection("1", "Objet", "Un texte.\nSuite.", QStringLiteral("Mise à jour : mai")),
                                   legalSection("2", "Contact", "Écrire.")};
        QTest::newRow("no space after the full stop")
            << QStringLiteral("3.Partage\nJamais vendues.")
            << QList<LegalSection>{legalSection("3", "Partage", "Jamais vendues.")};
        // The number keeps both digits, and the spaces around the title are removed.
        QTest::newRow("several digits and spaces around the title")
            << QStringLiteral("12.   Titre long   \nCorps")
            << QList<LegalSection>{legalSection("12", "Titre long", "Corps")};
        // The section is kept with an empty body; it does not borrow the next block.
        QTest::newRow("a heading alone has no body")
            << QStringLiteral("1. Seul\n\n2. Suivant\nTexte")
            << QList<LegalSection>{legalSection("1", "Seul", ""), legalSection("2", "Suivant", "Texte")};
        // Once a section has begun, a block without a heading is not added to it. A legal text
        // must therefore keep a section's paragraphs together, with no empty line between them.
        QTest::newRow("unnumbered block after a section is dropped")
            << QStringLiteral("1. Un\nA\n\nParagraphe perdu\n\n2. Deux\nB")
            << QList<LegalSection>{legalSection("1", "Un", "A"), legalSection("2", "Deux", "B")};
        // Four line breaks in a row leave an empty block between the two texts. It is skipped, and
        // the intro is joined with exactly one blank line.
        QTest::newRow("intro blocks joined by a blank line")
            << QStringLiteral("Première\n\n\n\nSeconde\n\n1. Titre\nCorps")
            << QList<LegalSection>{legalSection("1", "Titre", "Corps", QStringLiteral("Première\n\nSeconde"))};
        // Without a heading the whole text is kept as one section with no number, title or intro,
        // trimmed only at its two ends.
        QTest::newRow("no section: one untitled block")
            << QStringLiteral("  Date\n\nParagraphe un\n\nParagraphe deux  ")
            << QList<LegalSection>{legalSection("", "", "Date\n\nParagraphe un\n\nParagraphe deux")};
        // Here the line breaks are separated by spaces, so there is no empty line and the body
        // keeps A, the spaces and B as written.
        QTest::newRow("a line of spaces does not part blocks")
            << QStringLiteral("1. Titre\nA\n   \nB\n\n2. Autre\nC")
            << QList<LegalSection>{legalSection("1", "Titre", "A\n   \nB"), legalSection("2", "Autre", "C")};
        // Both the full stop and the digits are needed: "2026 juillet" and "1 Titre" stay plain
        // text, which leaves no section at all.
        QTest::newRow("digits without a full stop are text")
            << QStringLiteral("2026 juillet\n\n1 Titre\nA")
            << QList<LegalSection>{legalSection("", "", "2026 juillet\n\n1 Titre\nA")};
        // "4." has no title, so it is ordinary text; standing before the first real heading, it
        // becomes the intro of section 5.
        QTest::newRow("a full stop with nothing after it is text")
            << QStringLiteral("4.\n\n5. Vrai titre")
            << QList<LegalSection>{legalSection("5", "Vrai titre", "", QStringLiteral("4."))};
        // N'Ko digits are decimal digits in Unicode, so a test such as QChar::isDigit() would take
        // these lines for headings. Only 0 to 9 may count, and the N'Ko documents below depend on
        // it.
        QTest::newRow("N'Ko numerals are not headings")
            << QStringLiteral("߁. ߞߎߡߊ\n\n߂. ߞߎߡߊ")
            << QList<LegalSection>{legalSection("", "", QStringLiteral("߁. ߞߎߡߊ\n\n߂. ߞߎߡߊ"))};
    }
    void parsesBlocksIntoSections()
    {
        QFETCH(QString, text);
        QFETCH(QList<LegalSection>, expected);
        const QList<LegalSection> sections = LegalDocuments::parseSections(text);
        // Compared as text, so LegalSection needs no equality operator.
        QCOMPARE(describeSections(sections), describeSections(expected));
    }

    void latinDocumentsHaveTheirNineSections_data()
    {
        QTest::addColumn<LegalDocumentType>("type");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("intro");
        QTest::addColumn<QStringList>("titles");
        const QStringList privacyFr{"Responsable du traitement", "Données collectées", "Finalités", "Conservation",
                                    "Partage", "Sécurité", "Vos droits", "Données des élèves", "Modifications"};
        const QStringList privacyEn{"Data controller", "Data collected", "Purposes", "Retention", "Sharing",
                                    "Security", "Your rights", "Student data", "Changes"};
        const QStringList termsFr{"Objet", "Compte utilisateur", "Utilisation autorisée",
                                  "Données et responsabilités", "Propriété intellectuelle", "Disponibilité du service",
                                  "Limitation de responsabilité", "Modifications", "Contact"};
        const QStringList termsEn{"Purpose", "User account", "Permitted use", "Data and responsibilities",
                                  "Intellectual property", "Service availability", "Limitation of liability",
                                  "Changes", "Contact"};
        const QString frDate = QStringLiteral("Dernière mise à jour : juillet 2026");
        const QString enDate = QStringLiteral("Last updated: July 2026");
        // Qt Test stores a plain string literal given to a row as a QString, which is why "fr"
        // fits the language column.
        QTest::newRow("privacy fr") << LegalDocumentType::Privacy << "fr" << frDate << privacyFr;
        QTest::newRow("privacy en") << LegalDocumentType::Privacy << "en" << enDate << privacyEn;
        QTest::newRow("terms fr") << LegalDocumentType::Terms << "fr" << frDate << termsFr;
        QTest::newRow("terms en") << LegalDocumentType::Terms << "en" << enDate << termsEn;
        // A language without its own text falls back to French, the date line included.
        QTest::newRow("German reads French") << LegalDocumentType::Terms << "de" << frDate << termsFr;
        // The region does not matter: "en_GB" reads the same English text as "en".
        QTest::newRow("British English") << LegalDocumentType::Privacy << "en_GB" << enDate << privacyEn;
    }
    void latinDocumentsHaveTheirNineSections()
    {
        QFETCH(LegalDocumentType, type);
        QFETCH(QString, language);
        QFETCH(QString, intro);
        QFETCH(QStringList, titles);
        const QList<LegalSection> sections =
            LegalDocuments::parseSections(LegalDocuments::body(type, AppLocale::fromString(language)));
        QCOMPARE(sections.size(), 9);
        QStringList seenTitles;
        for (int i = 0; i < sections.size(); ++i) {
            // Numbers must follow the order from 1 to 9, so the first section, at index 0, is "1".
            // A heading that the reader failed to recognise would shift or shorten this sequence.
            QCOMPARE(sections[i].number, QString::number(i + 1));
            QVERIFY2(!sections[i].body.isEmpty(), qPrintable(sections[i].title));
            // Only the first section may carry an intro, and it must be the date line checked
            // below.
            QCOMPARE(sections[i].intro.has_value(), i == 0);
            seenTitles << sections[i].title;
        }
        QCOMPARE(seenTitles, titles);
        QCOMPARE(sections.first().intro.value_or(QString()), intro);
        // The maker and its address are named where the reader looks for them.
        const LegalSection &contact = type == LegalDocumentType::Privacy ? sections.first() : sections.last();
        // Privacy names the controller in its first section, whereas the terms end with "Contact",
        // so the section looked at depends on the document.
        QVERIFY(contact.body.contains(QStringLiteral("Brindel")));
        QVERIFY(contact.body.contains(QLatin1Char('@')));
    }

    void dataCollectedListsFourBullets()
    {
        for (const char *language : {"fr", "en"}) {
            const QList<LegalSection> sections =
                LegalDocuments::parseSections(LegalDocuments::privacyBody(AppLocale::fromString(language)));
            // Index 1 is the second section, the data collected. The bullet is counted with its
            // space, so one typed without it would be missed.
            QCOMPARE(sections.at(1).body.count(QStringLiteral("• ")), 4);
        }
    }

    void nkoDocumentsAreOneUntitledBlock_data()
    {
        QTest::addColumn<LegalDocumentType>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("privacy") << LegalDocumentType::Privacy << QStringLiteral("ߜߘߍ߬ߦߊ ߞߊ߲ߞߊ߲");
        QTest::newRow("terms") << LegalDocumentType::Terms << QStringLiteral("ߟߊߓߊ߯ߙߊߟߌ ߛߊ߬ߙߌ߬ߦߊ");
    }
    // The N'Ko texts have no headings the reader recognises, so they take the path of a text
    // without sections.
    void nkoDocumentsAreOneUntitledBlock()
    {
        QFETCH(LegalDocumentType, type);
        QFETCH(QString, title);
        const AppLocale nko = AppLocale::nkoGN();
        QCOMPARE(LegalDocuments::title(type, nko), title);
        const QString text = LegalDocuments::body(type, nko);
        const QList<LegalSection> sections = LegalDocuments::parseSections(text);
        QCOMPARE(sections.size(), 1);
        QVERIFY(sections.first().number.isEmpty());
        QVERIFY(sections.first().title.isEmpty());
        // With an intro the text would be split in two; everything must be in the body instead.
        QVERIFY(!sections.first().intro.has_value());
        // Every paragraph is kept, ending with the contact address.
        QCOMPARE(sections.first().body, text.trimmed());
        // Four separators mean at least five paragraphs. This makes the comparison above
        // meaningful, since a text of one paragraph would pass it without showing that later ones
        // are kept.
        QVERIFY(text.count(QStringLiteral("\n\n")) >= 4);
        QVERIFY(sections.first().body.contains(QStringLiteral("@brindel")));
    }

    void titlesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("terms");
        QTest::newRow("fr") << "fr_FR" << "Politique de confidentialité" << "Conditions d'utilisation";
        QTest::newRow("en") << "en_US" << "Privacy policy" << "Terms of use";
        // An unknown language and an empty one both lead to the French titles, as they must for
        // the bodies to match them.
        QTest::newRow("unknown") << "de_DE" << "Politique de confidentialité" << "Conditions d'utilisation";
        QTest::newRow("none") << "" << "Politique de confidentialité" << "Conditions d'utilisation";
    }
    void titlesFollowTheLanguage()
    {
        QFETCH(QString, language);
        const AppLocale locale = AppLocale::fromString(language);
        // QTEST compares with the named column of the current row, so these names must stay equal
        // to those given to addColumn.
        QTEST(LegalDocuments::privacyTitle(locale), "privacy");
        QTEST(LegalDocuments::termsTitle(locale), "terms");
    }
};

// The class is declared in a .cpp file, so the moc output included below has to be compiled with
// it.
TAVELO_TEST(LegalDocumentsTest)
#include "legal_documents_test.moc"
