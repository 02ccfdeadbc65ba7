/*
 * Loads the fonts from the source tree's assets folder and checks the families through Qt's font
 * database, including a repeated load and a folder without fonts.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/utils/font_loader.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QTest>

using app::FontLoader;

class FontLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registersTheShippedFamiliesOnce()
    {
        const QString assets = QStringLiteral(TAVELO_SOURCE_DIR "/assets");
        const QStringList families = FontLoader::registerBundledFonts(assets);
        QVERIFY2(families.contains(FontLoader::latinFamily()), qPrintable(families.join(QLatin1Char(','))));
        QVERIFY2(families.contains(FontLoader::nkoFamily()), qPrintable(families.join(QLatin1Char(','))));

        const QStringList before = QFontDatabase::families();
        // A second call must return the same families and leave the database's list as it was.
        QCOMPARE(FontLoader::registerBundledFonts(assets), families);
        QCOMPARE(QFontDatabase::families(), before);

        // Bold must be a registered style of the family.
        QVERIFY(QFontDatabase::styles(FontLoader::latinFamily()).contains(QStringLiteral("Bold")));
    }

    void nkoFontCoversNkoText()
    {
        FontLoader::registerBundledFonts(QStringLiteral(TAVELO_SOURCE_DIR "/assets"));
        QFont font(FontLoader::nkoFamily());
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        // Qt substitutes another family when the requested one is absent, so the name is checked
        // before the characters.
        QCOMPARE(raw.familyName(), FontLoader::nkoFamily());
        // "ߒߞߏ"
        for (char32_t code : {U'\u07D2', U'\u07DE', U'\u07CF'})
            QVERIFY(raw.supportsCharacter(code));
    }

    void missingFolderRegistersNothing()
    {
        // A fresh directory holds no fonts, so the result is an empty list.
        testsupport::TempDir empty;
        QVERIFY(FontLoader::registerBundledFonts(empty.path()).isEmpty());
    }
};

TAVELO_TEST(FontLoaderTest)
#include "font_loader_test.moc"
