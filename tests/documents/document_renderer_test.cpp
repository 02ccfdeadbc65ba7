#include "tests/documents/pdf_test_reading.h"
#include "tests/support/test_registry.h"

#include "app/documents/chart_painters.h"
#include "app/documents/document_renderer.h"
#include "app/utils/font_loader.h"

#include <QCoroTask>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

using app::DocumentRenderer;
using app::PdfDocument;

namespace {

// The await's error as text (empty when none). QCoro::waitFor never returns
// from a task that throws, so the task catches it here.
QCoro::Task<QString> batchFailure(QList<DocumentRenderer::PdfJob> jobs)
{
    const PdfDocument::Options options;
    try {
        co_await DocumentRenderer::renderPdfBatch(options, jobs);
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

QCoro::Task<QString> imageFailure()
{
    const QSize empty(0, 10);
    try {
        co_await DocumentRenderer::renderImage(empty, DocumentRenderer::ImageJob());
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

class DocumentRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::FontLoader::registerBundledFonts(QStringLiteral(TAVELO_SOURCE_DIR "/assets")); }

    // The job runs on another thread and cannot finish until a timer of the
    // UI thread has fired: the await returns only because the event loop
    // kept turning during the render.
    void renderLeavesTheEventLoopTurning()
    {
        auto released = std::make_shared<QSemaphore>();
        auto jobThread = std::make_shared<std::atomic<QThread *>>(nullptr);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&ticks, released]() {
            if (++ticks == 3)
                released->release();
        });
        timer.start();
        const QByteArray bytes = QCoro::waitFor(DocumentRenderer::renderPdf({}, [released, jobThread](PdfDocument &doc) {
            jobThread->store(QThread::currentThread());
            if (!released->tryAcquire(1, 10000))
                throw std::runtime_error("the UI thread's timer never fired");
            doc.addText(QStringLiteral("Bulletin de notes"));
        }));
        timer.stop();
        QVERIFY(ticks >= 3);
        QVERIFY(jobThread->load() && jobThread->load() != QThread::currentThread());
        const QStringList texts = testsupport::pdfPageTexts(bytes);
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].contains(QStringLiteral("Bulletin de notes")));
    }

    // A batch gives one PDF per job, in the jobs' order; a failing job makes
    // the await throw its message.
    void batchKeepsTheOrderAndReportsFailures()
    {
        QList<DocumentRenderer::PdfJob> jobs;
        for (int i = 0; i < 8; ++i)
            jobs << [i](PdfDocument &doc) { doc.addText(QStringLiteral("Élève numéro %1").arg(i)); };
        const QList<QByteArray> pdfs = QCoro::waitFor(DocumentRenderer::renderPdfBatch({}, jobs));
        QCOMPARE(pdfs.size(), 8);
        for (int i = 0; i < 8; ++i) {
            const QStringList texts = testsupport::pdfPageTexts(pdfs[i]);
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].contains(QStringLiteral("Élève numéro %1").arg(i)), qPrintable(texts[0]));
        }

        jobs[5] = [](PdfDocument &) { throw std::runtime_error("photo illisible"); };
        QCOMPARE(QCoro::waitFor(batchFailure(jobs)), QStringLiteral("photo illisible"));
        QCOMPARE(QCoro::waitFor(imageFailure()), QStringLiteral("taille d'image vide"));
    }

    // The chart painters draw into an image off the UI thread: stacked
    // segments one on the other, grouped rods side by side, a ring with its
    // hole.
    void chartsPaintIntoImages()
    {
        using namespace app::ChartPainters;
        using app::BarChartData;
        BarChartData axes;
        axes.minY = 0;
        axes.maxY = 10;
        axes.showGrid = false;
        const QList<BarStack> stacks{{0, {4, 4}, {Qt::red, Qt::blue}, 40, 0}};
        const QImage stacked = QCoro::waitFor(DocumentRenderer::renderImage(
            QSize(300, 300), [axes, stacks](QPainter &p, const QRectF &area) { paintStackedBarChart(p, area, axes, stacks, {}); }));
        // Find the column's middle: the red segment below the blue one.
        int redY = -1, blueY = -1;
        for (int y = 0; y < stacked.height(); ++y) {
            for (int x = 0; x < stacked.width(); ++x) {
                const QColor c = stacked.pixelColor(x, y);
                if (c == QColor(Qt::red) && redY < 0)
                    redY = y;
                if (c == QColor(Qt::blue) && blueY < 0)
                    blueY = y;
            }
        }
        QVERIFY(redY > 0 && blueY > 0);
        QVERIFY(blueY < redY);

        BarChartData grouped = axes;
        grouped.groups = {{0, {{0, 8, 20, Qt::green, {}, 0}, {0, 8, 20, Qt::magenta, {}, 0}}, 4}};
        const QImage bars = DocumentRenderer::renderImageNow(
            QSize(300, 300), [grouped](QPainter &p, const QRectF &area) { paintBarChart(p, area, grouped, {}); });
        int greenX = -1, magentaX = -1;
        const int row = 150;
        for (int x = 0; x < bars.width(); ++x) {
            if (bars.pixelColor(x, row) == QColor(Qt::green) && greenX < 0)
                greenX = x;
            if (bars.pixelColor(x, row) == QColor(Qt::magenta) && magentaX < 0)
                magentaX = x;
        }
        QVERIFY(greenX > 0 && magentaX > greenX);

        const QImage ring = DocumentRenderer::renderImageNow(QSize(200, 200), [](QPainter &p, const QRectF &area) {
            paintPieChart(p, area, {{Qt::darkCyan, 3, 40, {}}}, 30, {});
        });
        QCOMPARE(ring.pixelColor(100, 100), QColor(Qt::white));
        QCOMPARE(ring.pixelColor(100, 100 + 50), QColor(Qt::darkCyan));
    }
};

TAVELO_TEST(DocumentRendererTest)
#include "document_renderer_test.moc"
