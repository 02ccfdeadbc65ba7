// The photo step the profile and the student page share: a picture larger
// than 2048 px is brought inside 2048 x 2048 as a JPEG, a small one is
// re-encoded at its size, what cannot be decoded stays as it is, a
// cancelled pick gives none, and the camera reports itself unavailable.
#include "tests/support/fake_ui_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/shell/kit/photo_pick_step.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <stdexcept>

using namespace app;

namespace {

// The camera's failure as text (awaited inside a coroutine: the step
// throws).
QCoro::Task<QString> photoStepCameraFailure(UiPort &ui)
{
    try {
        co_await PhotoPickStep::pick(PhotoPickStep::Source::camera, ui, QString(), {});
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

class PhotoPickStepTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scales_data()
    {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QSize>("prepared");
        QTest::newRow("wide") << QSize(4000, 1000) << QSize(2048, 512);
        QTest::newRow("tall") << QSize(1500, 3000) << QSize(1024, 2048);
        QTest::newRow("small kept") << QSize(640, 480) << QSize(640, 480);
    }
    void scales()
    {
        QFETCH(QSize, picked);
        QFETCH(QSize, prepared);
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("pick.png"));
        QImage image(picked, QImage::Format_ARGB32);
        image.fill(QColor(20, 120, 200, 128));
        QVERIFY(image.save(path, "PNG"));
        const QString out = QCoro::waitFor(PhotoPickStep::scaled(path));
        QVERIFY(out != path);
        QImageReader reader(out);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), prepared);
        QFile::remove(out);
    }

    void undecodableStays()
    {
        testsupport::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pas une image");
        file.close();
        QCOMPARE(PhotoPickStep::scaleNow(path), path);
    }

    void pickThroughThePort()
    {
        testsupport::FakeUiPort ui;
        QCOMPARE(QCoro::waitFor(PhotoPickStep::pick(PhotoPickStep::Source::gallery, ui, QString(), {})),
                 std::optional<QString>());
        QCOMPARE(QCoro::waitFor(photoStepCameraFailure(ui)), QString::fromUtf8(PhotoPickStep::kCameraUnavailable));
    }
};

TAVELO_TEST(PhotoPickStepTest)
#include "photo_pick_step_test.moc"
