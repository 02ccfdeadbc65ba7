// The establishment's images on this computer and on their way to the back
// end: which references are local, which files may be read, the addresses
// images are asked at, and the names and forms of the uploaded files.
#include "tests/support/temp_dir.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/services/config_app/config_media_fs.h"
#include "app/services/config_app/image_upload_preparation.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/utils/app_data_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <stdexcept>

using namespace app;

// Checks, mostly through tables of rows, the functions that decide what an image reference means,
// which files may be opened, what a stored or uploaded file is called and in which format it
// leaves. A _data method fills the table, and the method of the same name then runs once per row
// and fetches the columns by name. The helpers build PickedFile values in memory; only one test
// writes files, with the application data folder redirected into a temporary directory. The
// metatype declaration, at global scope, is what lets a PickedFile be a table column.
Q_DECLARE_METATYPE(app::PickedFile)

using testsupport::writeFile;

namespace {

// QBuffer writes straight into the byte array, so the bytes are complete when returned although
// the buffer is still open. The small size and single colour are enough, since the tests look at
// the format and not at the picture.
QByteArray encoded(const char *format, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
QByteArray gifBytes()
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00,
                                        0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is given because the array holds zero bytes, at which a plain C string would end.
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof(gif));
}

// An empty name or path is how a row asks for the fallbacks: name first, then the last part of the
// path, then a default. The content type keeps its default value.
PickedFile picked(const QByteArray &bytes, const QString &name, const QString &path = {})
{
    PickedFile file;
    file.bytes = bytes;
    file.name = name;
    file.path = path;
    return file;
}

} // namespace

class ConfigMediaTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, even when a check failed, so
    // a redirected data folder does not leak into the next one.
    void cleanup() { AppDataFolder::setOverride({}); }

    void localReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("local");
        QTest::newRow("windows path") << "C:\\data\\logo.png" << true;
        QTest::newRow("windows slash path") << "c:/x.png" << true;
        QTest::newRow("unix path") << "/home/u/x.png" << true;
        QTest::newRow("file address") << "file:///C:/x.png" << true;
        QTest::newRow("data address") << "data:image/png;base64,iVBORw0KGgo=" << true;
        // Blanks are trimmed before the decision. The leading slash then makes this an absolute
        // path and so local, while the same text without the slash, in the next row, is a path on
        // the back end.
        QTest::newRow("blanks around") << "  /storage/a.png " << true;
        QTest::newRow("storage path") << "storage/x.png" << false;
        QTest::newRow("relative logo") << "logos/x.png" << false;
        QTest::newRow("https address") << "https://cdn.ecole.gn/a.png" << false;
        QTest::newRow("empty") << "   " << false;
        // A drive letter counts only when a slash or backslash follows the colon.
        QTest::newRow("drive without slash") << "C:logo.png" << false;
    }
    void localReferences()
    {
        QFETCH(QString, reference);
        QFETCH(bool, local);
        QCOMPARE(ConfigMediaFs::isLocalConfigMediaRef(reference), local);
    }

    // Only a "data:" address or a file inside the media folder is read; a
    // path anywhere else (however it is written) is never opened.
    void onlyTheMediaFolderIsRead_data()
    {
        QTest::addColumn<QString>("reference"); // MEDIA: the media folder, OUT: a folder beside it
        QTest::addColumn<bool>("read");
        QTest::newRow("stored file") << "MEDIA/logo_7_1.png" << true;
        // The media path is absolute, so on a system where it starts with a slash the replacement
        // yields the usual three slashes of a file address.
        QTest::newRow("its file address") << "file://MEDIA/logo_7_1.png" << true;
        QTest::newRow("file beside the folder") << "OUT/secret.png" << false;
        QTest::newRow("dots out of the folder") << "MEDIA/../outside/secret.png" << false;
        // The link's own path lies inside the folder and only its target lies outside, so
        // comparing the text of the paths would not be enough to refuse it.
        QTest::newRow("link out of the folder") << "MEDIA/link.png" << false;
        QTest::newRow("missing stored file") << "MEDIA/logo_7_2.png" << false;
        QTest::newRow("data address") << "data:image/png;base64,aGVsbG8=" << true;
        // Malformed data addresses give no value, not an empty array: the test compares
        // has_value().
        QTest::newRow("data without comma") << "data:image/png;base64" << false;
        QTest::newRow("bad base64") << "data:image/png;base64,@@@" << false;
    }
    void onlyTheMediaFolderIsRead()
    {
        QFETCH(QString, reference);
        QFETCH(bool, read);
        testsupport::TempDir dir;
        // The override has to be set before folder() is asked, otherwise the files below would be
        // written in the real data folder.
        AppDataFolder::setOverride(dir.filePath("appdata"));
        const QString media = ConfigMediaFs::folder();
        const QString outside = dir.filePath("appdata/outside");
        writeFile(media + "/logo_7_1.png", "png bytes");
        writeFile(outside + "/secret.png", "secret bytes");
        QVERIFY(QFile::link(outside + "/secret.png", media + "/link.png"));
        reference.replace(QLatin1String("MEDIA"), media).replace(QLatin1String("OUT"), outside);
        const std::optional<QByteArray> bytes = ConfigMediaFs::readConfigMediaBytes(reference);
        QCOMPARE(bytes.has_value(), read);
        // For references to files, being stored media and being readable must agree, including for
        // the missing file, which is neither. Data addresses have no file and are left out.
        if (!reference.startsWith(QLatin1String("data:")))
            QCOMPARE(ConfigMediaFs::isStoredMedia(reference), read);
        if (bytes)
            QVERIFY(!bytes->contains("secret"));
    }

    void storedFileNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PickedFile>("file");
        QTest::addColumn<qint64>("instance");
        QTest::addColumn<QString>("expected");
        // The name is kind, establishment, time in milliseconds and lower-cased extension: "logo",
        // 7 and "Logo.JPEG" give "logo_7_1718000000000.jpeg". The picked name itself is dropped
        // apart from its extension, and "png" stands in when there is none.
        QTest::newRow("upper-case extension") << "logo" << picked("x", "Logo.JPEG") << qint64(7)
                                              << "logo_7_1718000000000.jpeg";
        QTest::newRow("name from the path") << "signature" << picked("x", {}, "C:\\Users\\a\\sig.Png") << qint64(7)
                                            << "signature_7_1718000000000.png";
        QTest::newRow("no name, no path") << "cachet" << picked("x", {}) << qint64(3)
                                          << "cachet_3_1718000000000.png";
        QTest::newRow("no establishment") << "logo" << picked("x", "a.gif") << qint64(0)
                                          << "logo_0_1718000000000.gif";
        QTest::newRow("no extension") << "logo" << picked("x", "logo") << qint64(7) << "logo_7_1718000000000.png";
    }
    void storedFileNames()
    {
        QFETCH(QString, kind);
        QFETCH(PickedFile, file);
        QFETCH(qint64, instance);
        QFETCH(QString, expected);
        // The column cannot say "absent", so 0 stands for no establishment here; the function
        // itself writes a missing one as 0 in the name.
        const std::optional<qint64> establishment = instance ? std::optional<qint64>(instance) : std::nullopt;
        QCOMPARE(ConfigMediaFs::mediaFilename(kind, file, establishment, 1718000000000), expected);
    }

    void imageUrls_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected"); // BASE: the base URL
        // The base URL already ends in "/api", and the expected address adds one "/storage/" to
        // it. The rows below show that a "public/", "api/storage/" or "storage/" prefix is
        // replaced and not doubled.
        QTest::newRow("storage-relative") << "logos/a.png" << "BASE/storage/logos/a.png";
        QTest::newRow("public path") << "public/a.png" << "BASE/storage/a.png";
        QTest::newRow("api storage path") << "api/storage/a.png" << "BASE/storage/a.png";
        QTest::newRow("storage path") << "storage/a.png" << "BASE/storage/a.png";
        QTest::newRow("blanks around") << "  logos/a.png " << "BASE/storage/logos/a.png";
        QTest::newRow("back end host with query")
            << "https://api.ecole.gn/api/storage/a.png?v=3" << "BASE/storage/a.png?v=3";
        // Stored addresses may name a development machine. Their host is dropped and the path put
        // under the current base, while the query stays: "?v=3" is still there.
        QTest::newRow("development host") << "http://localhost:8000/api/storage/a.png?v=3"
                                          << "BASE/storage/a.png?v=3";
        QTest::newRow("emulator host") << "http://10.0.2.2/storage/a.png" << "BASE/storage/a.png";
        // The path looks like the back end's, but the host is a different one, so the address is
        // left as it is.
        QTest::newRow("another host") << "https://cdn.ecole.gn/api/storage/a.png"
                                      << "https://cdn.ecole.gn/api/storage/a.png";
    }
    void imageUrls()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        const QString base = QStringLiteral("https://api.ecole.gn/api");
        expected.replace(QLatin1String("BASE"), base);
        QCOMPARE(ParametreAppApiService::resolveImageRequestUrl(reference, base), expected);
        // A base with a trailing slash must give the same address, without a double slash.
        QCOMPARE(ParametreAppApiService::resolveImageRequestUrl(reference, base + "/"), expected);
    }

    // A reference of blanks alone is empty after trimming and throws, where an address of the bare
    // storage folder would otherwise be asked for.
    void emptyImageReferenceIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ParametreAppApiService::resolveImageRequestUrl(QStringLiteral("  "), "https://a/api"));
    }

    void uploadNames_data()
    {
        QTest::addColumn<PickedFile>("file");
        QTest::addColumn<QString>("basename");
        // Only the part after the last dot goes, so "photo.final.JPG" keeps its inner dot.
        QTest::newRow("two dots") << picked("x", "photo.final.JPG") << "photo.final";
        // A dot in first place does not start an extension, so the base name is never empty;
        // uploadForms() shows the result, ".png.png".
        QTest::newRow("leading dot kept") << picked("x", ".png") << ".png";
        QTest::newRow("name from the path") << picked("x", {}, "/tmp/dir/scan.jpeg") << "scan";
        QTest::newRow("windows path") << picked("x", {}, "C:\\img\\tampon.webp") << "tampon";
        QTest::newRow("no name, no path") << picked("x", {}) << "upload";
        QTest::newRow("no dot") << picked("x", "logo") << "logo";
    }
    void uploadNames()
    {
        QFETCH(PickedFile, file);
        QFETCH(QString, basename);
        QCOMPARE(ImageUploadPreparation::uploadBasename(file), basename);
    }

    // Decodable images go as PNG; undecodable PNG or JPEG bytes go as they
    // are; anything else is refused with its name and size.
    void uploadForms_data()
    {
        QTest::addColumn<PickedFile>("file");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("gif") << picked(gifBytes(), "logo.gif") << "logo.png" << QByteArray("image/png") << false;
        QTest::newRow("jpeg") << picked(encoded("JPG"), "photo.final.JPG") << "photo.final.png"
                              << QByteArray("image/png") << false;
        // The bytes start like a JPEG but do not decode. They pass through untouched, and the
        // extension follows the content type: "scan.jpeg" leaves as "scan.jpg".
        QTest::newRow("broken jpeg") << picked(QByteArray("\xFF\xD8\xFF\xE0garbage", 11), "scan.jpeg") << "scan.jpg"
                                     << QByteArray("image/jpeg") << true;
        QTest::newRow("broken png") << picked(QByteArray("\x89PNG\r\n\x1A\nbroken", 14), "a.png") << "a.png"
                                    << QByteArray("image/png") << true;
        // Bytes with neither name nor path get the default base name.
        QTest::newRow("rebuilt from storage") << picked(encoded("JPG"), {}) << "upload.png"
                                              << QByteArray("image/png") << false;
        QTest::newRow("dot name") << picked(encoded("JPG"), ".png") << ".png.png" << QByteArray("image/png") << false;
    }
    void uploadForms()
    {
        QFETCH(PickedFile, file);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, unchanged);
        const auto upload = ImageUploadPreparation::tryPrepare(file);
        QVERIFY(upload);
        QCOMPARE(upload->fileName, fileName);
        QCOMPARE(upload->contentType, contentType);
        QCOMPARE(upload->bytes == file.bytes, unchanged);
        if (!unchanged)
            QVERIFY(ImageUploadPreparation::looksLikePng(upload->bytes));
    }

    void unusableUploadsAreRefused()
    {
        // The text is 27 bytes long, which is the size the message must show. Catching
        // invalid_argument alone means that an exception of another type fails the test too.
        try {
            ImageUploadPreparation::prepare(picked("Bonjour, ceci est un texte.", "notes.txt"));
            QFAIL("a text file was accepted");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Format image non supporté (notes.txt, 27 octets). Utilisez JPG ou PNG."));
        }
        try {
            ImageUploadPreparation::prepare(picked({}, "vide.png"));
            QFAIL("an empty file was accepted");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Fichier image vide"));
        }
        // The signature is that of a GIF but nothing can be decoded after it. Only PNG and JPEG
        // may pass undecoded, so this is refused, and tryPrepare() answers with no value where
        // prepare() throws.
        QVERIFY(!ImageUploadPreparation::tryPrepare(picked("GIF89a-but-not-really", "x.gif")));
    }

    void signatures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF", 3) << "jpeg";
        QTest::newRow("short jpeg") << QByteArray("\xFF\xD8", 2) << "";
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n", 8) << "png";
        QTest::newRow("short png") << QByteArray("\x89PNG", 4) << "";
        QTest::newRow("gif87") << QByteArray("GIF87a") << "gif";
        QTest::newRow("gif89") << QByteArray("GIF89a") << "gif";
        // The length is needed because of the four zero bytes, which would cut the text after
        // "RIFF". The "WEBP" mark sits at offset 8, and the next row shows that "RIFF" alone,
        // shared with WAVE sound, does not count.
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBP", 12) << "webp";
        QTest::newRow("riff without webp") << QByteArray("RIFF\0\0\0\0WAVE", 12) << "";
    }
    void signatures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        // Each row is put to all four checks, so a signature must match its own kind and no other;
        // an empty kind must match none.
        QCOMPARE(ImageUploadPreparation::looksLikeJpeg(bytes), kind == QLatin1String("jpeg"));
        QCOMPARE(ImageUploadPreparation::looksLikePng(bytes), kind == QLatin1String("png"));
        QCOMPARE(ImageUploadPreparation::looksLikeGif(bytes), kind == QLatin1String("gif"));
        QCOMPARE(ImageUploadPreparation::looksLikeWebp(bytes), kind == QLatin1String("webp"));
    }
};

TAVELO_TEST(ConfigMediaTest)
#include "config_media_test.moc"
