// Document drawing: a two-page receipt-like PDF with a QR code (first run
// and median of 20), then 60 one-page report-card-like PDFs drawn off the
// UI thread while a 10 ms timer on the UI thread measures its longest gap.
#include "app/documents/chart_painters.h"
#include "app/documents/document_renderer.h"
#include "app/documents/pdf_document.h"
#include "app/documents/qr_code.h"
#include "app/utils/font_loader.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Measures document drawing in two ways. First it builds the same receipt repeatedly on the
// calling thread, keeping the first run apart from the median of the others. Then it hands a batch
// of report cards to the renderer and waits in an event loop, where a short timer shows how long
// the UI thread was ever held up. Both parts share one header built at the start, and the fonts
// are registered before anything is drawn. The targets only change the printed words, not the exit
// code.
constexpr double kTwoPageTargetMs = 50.0;
constexpr double kBatchTargetMs = 2000.0;
constexpr int kReportCards = 60;

// Both images are the same plain square. QImage shares its pixels between copies, so using it
// twice and copying the header into each job stays cheap.
app::EnteteRecuContent benchHeader()
{
    app::EnteteRecuContent header;
    header.style = app::EnteteRecuStyle::guineeSchoolPreset(QStringLiteral("Kaloum"), QStringLiteral("Horizon"),
                                                            QStringLiteral("contact@horizon.gn"),
                                                            QStringLiteral("Conakry"), QStringLiteral("620 00 00 00"));
    QImage logo(160, 160, QImage::Format_ARGB32);
    logo.fill(QColor(0x1A, 0x52, 0x76));
    header.logo = logo;
    header.leftImage = logo;
    return header;
}

// Draws the header, 48 table rows that carry the document past one page, a total line and the QR
// code.
void twoPageReceipt(app::PdfDocument &doc, const app::EnteteRecuContent &header)
{
    doc.addEstablishmentHeader(header);
    doc.addHeading(QStringLiteral("Reçu de paiement n° R-2026-000154"));
    doc.addText(QStringLiteral("Élève : Fatoumata Binta Diallo — 7e année A — Matricule ELV-2026-0042"));
    app::PdfTable table;
    table.columns = {{QStringLiteral("Date"), 1.2}, {QStringLiteral("Libellé"), 3.0},
                     {QStringLiteral("Mode"), 1.2}, {QStringLiteral("Montant (GNF)"), 1.5, Qt::AlignRight}};
    // The day stays between 1 and 28. For i = 47 the row is dated 20/10/2026 with an amount of
    // 267500, which %L1 writes with the locale's digit grouping.
    for (int i = 0; i < 48; ++i)
        table.rows << QStringList{QStringLiteral("%1/10/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("Avance scolarité - mois %1").arg(i + 1), QStringLiteral("Espèces"),
                                  QStringLiteral("%L1").arg(150000 + i * 2500)};
    doc.addTable(table);
    doc.addText(QStringLiteral("Total payé : 9 420 000 GNF"), 0, true, Qt::AlignRight);
    const auto code = app::QrCode::encode("https://verif.tavelo.app/recus/R-2026-000154?c=8f2a51");
    // When encoding gives no result, the receipt is still finished, just without a code.
    if (code)
        doc.addQrCode(*code, 28, Qt::AlignRight, QStringLiteral("Vérifier ce reçu"));
}

// student is the zero-based position in the batch; it varies the name, the marks, the rank and the
// QR text, so the cards are not all identical.
void reportCard(app::PdfDocument &doc, const app::EnteteRecuContent &header, int student)
{
    doc.addEstablishmentHeader(header);
    doc.addHeading(QStringLiteral("Bulletin de notes — 1er trimestre 2026-2027"));
    doc.addText(QStringLiteral("Élève : Élève %1 Bah — 8e année B — Matricule ELV-%2").arg(student).arg(student, 4, 10, QLatin1Char('0')));
    app::PdfTable table;
    table.columns = {{QStringLiteral("Matière"), 2.6}, {QStringLiteral("Coef."), 0.7, Qt::AlignRight},
                     {QStringLiteral("Note /20"), 1.0, Qt::AlignRight}, {QStringLiteral("Points"), 1.0, Qt::AlignRight},
                     {QStringLiteral("Appréciation"), 2.2}};
    const QStringList subjects{"Mathématiques", "Français", "Anglais", "Physique-Chimie", "Sciences de la vie",
                               "Histoire-Géographie", "Éducation civique", "N'Ko ߒߞߏ", "Arabe", "Dessin",
                               "Éducation physique", "Informatique"};
    app::BarChartData chart;
    chart.minY = 0;
    chart.maxY = 20;
    for (int i = 0; i < subjects.size(); ++i) {
        // Marks run from 8.5 to 19.5, and only remainders 0 and 1 fall below 10. Student 3 in
        // subject 1 gets (21 + 3) % 12 = 0, so 8.5, and with coefficient 2 that makes 17.00
        // points.
        const double mark = 8 + (student * 7 + i * 3) % 12 + 0.5;
        const int coef = 1 + i % 4;
        table.rows << QStringList{subjects[i], QString::number(coef), QString::number(mark, 'f', 2),
                                  QString::number(mark * coef, 'f', 2), mark >= 10 ? "Assez bien" : "Doit redoubler d'efforts"};
        app::BarGroup group;
        group.x = i;
        // The bar uses the same limit of 10 as the remark in the table: green from 10 up, red
        // below.
        group.rods = {{0, mark, 14, mark >= 10 ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28), {}, 2}};
        chart.groups << group;
    }
    doc.addTable(table);
    doc.addText(QStringLiteral("Moyenne : 13,42 / 20 — Rang : %1e sur 60 — Mention : Assez bien").arg(student + 1), 0, true);
    // The chart is captured by value, so the callback stays valid even if it is run after this
    // function has returned.
    doc.addPainting(55, [chart](QPainter &p, const QRectF &area) {
        app::ChartPainters::ChartStyle style;
        style.font = app::PdfDocument::font(7);
        app::ChartPainters::paintBarChart(p, area, chart, style);
    });
    const auto code = app::QrCode::encode(QStringLiteral("https://verif.tavelo.app/bulletins/%1").arg(student).toUtf8());
    if (code)
        doc.addQrCode(*code, 22, Qt::AlignRight);
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; with 20 values it
// returns the eleventh, the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Needs the application object, since Qt's font database depends on it. If the default place
    // yields no font, the assets of the source tree are tried.
    if (app::FontLoader::registerBundledFonts().isEmpty())
        app::FontLoader::registerBundledFonts(QStringLiteral(TAVELO_SOURCE_DIR "/assets"));
    const app::EnteteRecuContent header = benchHeader();

    // Two pages with a QR code, on the calling thread.
    std::vector<double> runs;
    int pages = 0;
    qsizetype size = 0;
    // 21 runs: one first run and 20 for the median. Each builds a new document, and the time
    // includes finish(), which produces the bytes.
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        app::PdfDocument doc;
        twoPageReceipt(doc, header);
        pages = doc.pageCount();
        size = doc.finish().size();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = runs.front();
    // Removes the first run, already saved above, so that its start-up cost does not enter the
    // median.
    runs.erase(runs.begin());
    const double typical = median(runs);
    std::printf("two-page PDF with a QR code (%d pages, %lld bytes): first %.1f ms, median of 20 %.1f ms (%s %.0f ms)\n",
                pages, static_cast<long long>(size), first, typical, typical < kTwoPageTargetMs ? "under" : "NOT under",
                kTwoPageTargetMs);

    // 60 report cards off the UI thread; the UI thread's longest gap.
    std::atomic<int> maxPages{0};
    QList<app::DocumentRenderer::PdfJob> jobs;
    for (int s = 0; s < kReportCards; ++s) {
        // Each job owns a copy of the header and its number but shares maxPages by reference; that
        // is valid because main() waits for the batch before leaving.
        jobs << [header, s, &maxPages](app::PdfDocument &doc) {
            reportCard(doc, header, s);
            int seen = maxPages.load();
            // Raises the shared maximum without a lock. A failed exchange reloads seen, so the
            // loop ends once another job has stored an equal or larger count: with 1 page and seen
            // 0, if another job stores 1 first, seen becomes 1 and the loop stops.
            while (doc.pageCount() > seen && !maxPages.compare_exchange_weak(seen, doc.pageCount())) {
            }
        };
    }
    QElapsedTimer gap;
    double longestGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    // Measures the time between two ticks. If the UI thread is blocked for 35 ms, the next tick
    // comes late and records at least that gap.
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        longestGap = std::max(longestGap, gap.nsecsElapsed() / 1e6);
        gap.restart();
        ++ticks;
    });
    QElapsedTimer batch;
    batch.start();
    // Started before the timer, because the first tick already reads it.
    gap.start();
    tick.start();
    // waitFor() runs an event loop on this thread while the cards are drawn, which is what lets
    // the timer fire.
    const QList<QByteArray> pdfs = QCoro::waitFor(app::DocumentRenderer::renderPdfBatch({}, jobs));
    const double batchMs = batch.nsecsElapsed() / 1e6;
    tick.stop();
    // The number of PDFs and the largest page count are printed beside the time, so a lost card or
    // one that spilled onto a second page shows up.
    std::printf("%d one-page report cards off the UI thread (%lld PDFs, at most %d page): %.0f ms (%s %.0f ms); "
                "UI timer of 10 ms fired %d times, longest gap %.1f ms\n",
                kReportCards, static_cast<long long>(pdfs.size()), maxPages.load(), batchMs,
                batchMs < kBatchTargetMs ? "under" : "NOT under", kBatchTargetMs, ticks, longestGap);
    return 0;
}
