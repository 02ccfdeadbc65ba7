#pragma once

#include "app/documents/entete_recu_content.h"
#include "app/documents/pdf_table.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace app {

class QrCode;

// A PDF built from blocks placed one under the other (QPdfWriter and
// QPainter, sizes in points): the establishment header, texts, flowing
// tables, QR codes, images and charts. A block that does not fit goes to a
// new page; a table goes on over as many pages as it needs, with its header
// row again on each. Every page gets "Page n / m" at the bottom. Texts use
// Noto Sans, with Noto Sans NKo for N'Ko. Usable on any thread: one
// document belongs to one thread.
class PdfDocument {
public:
    struct Options {
        QPageSize pageSize = QPageSize(QPageSize::A4);
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QMarginsF margins = QMarginsF(15, 15, 15, 15); // millimetres
        QString title;
        bool pageNumbers = true;
        double fontSize = 10; // points
    };
    // Paints a block inside its rectangle (charts: ChartPainters).
    using Painting = std::function<void(QPainter &, const QRectF &)>;

    PdfDocument();
    explicit PdfDocument(Options options);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // The fonts of the documents: Noto Sans, then Noto Sans NKo.
    static QFont font(double pointSize, bool bold = false);
    // Registers the shipped fonts once per process (the renderer does it on
    // the UI thread before its workers start).
    static void ensureFonts();

    // Width and height of the area between the margins, in points.
    QSizeF contentSize() const;

    void addEstablishmentHeader(const EnteteRecuContent &header);
    void addText(const QString &text, double pointSize = 0, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft,
                 const QColor &color = Qt::black);
    void addHeading(const QString &text, double pointSize = 14);
    void addTable(const PdfTable &table);
    // A QR code of `sideMillimetres`, with an optional caption under it.
    void addQrCode(const QrCode &code, double sideMillimetres, Qt::Alignment alignment = Qt::AlignRight,
                   const QString &caption = {});
    void addImage(const QImage &image, double widthMillimetres, Qt::Alignment alignment = Qt::AlignHCenter);
    // A block of the full width and the given height (charts, drawings).
    void addPainting(double heightMillimetres, Painting painting);
    void addSpacing(double millimetres);
    void newPage();

    // Pages laid out so far.
    int pageCount() const;

    // Draws every page and returns the PDF; the document is spent after.
    QByteArray finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace app
