/*
 * Builds a PDF in two passes. The add methods measure each block right away against the
 * QPdfWriter, give it a place below the running `y` on the current page, and record a closure that
 * will draw it there. finish() then replays the closures page by page, when the number of pages is
 * known. Coordinates are points from the top-left of the page, and closures run long after their
 * add call, so they must own what they draw.
 */
#include "app/documents/pdf_document.h"

#include "app/documents/entete_recu_painter.h"
#include "app/documents/qr_code.h"
#include "app/utils/font_loader.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <mutex>

namespace app {

namespace {
// An inch is 25.4 mm or 72 points, so 10 mm is about 28.35 points.
constexpr double kPdfPointsPerMm = 72.0 / 25.4;
constexpr double kPdfCellPadding = 3.0;
constexpr double kPdfBlockGap = 4.0;
constexpr int kPdfTextFlags = Qt::TextWordWrap;
} // namespace

struct PdfDocument::Private {
    using Op = std::function<void(QPainter &)>;

    Options options;
    QByteArray bytes;
    // Members are destroyed in reverse order, so the writer goes before the buffer it writes to,
    // and the buffer before the bytes. Keep these three declarations in this order.
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    QRectF content; // points, from the top-left of the page
    QSizeF page;
    // One list of drawing operations per page; the positions inside them are final, so an
    // operation cannot be moved to another page.
    QList<QList<Op>> pages;
    double y = 0;
    bool finished = false;

    void startPage()
    {
        pages.append(QList<Op>());
        y = content.top();
    }
    // Moves to a new page when a block of that height does not fit below
    // what the page holds already.
    void reserve(double height)
    {
        // The second test keeps a block taller than the page from leaving an empty page behind: at
        // the top of a page it is placed where it is and runs past the bottom.
        if (y + height > content.bottom() && y > content.top())
            startPage();
    }
    void add(Op op) { pages.last().append(std::move(op)); }
    double textHeight(const QFont &font, double width, int flags, const QString &text) const
    {
        // Measured on the writer itself, so wrapping here agrees with the wrapping when the text
        // is drawn.
        const QFontMetricsF metrics(font, writer.get());
        // The huge height leaves only the width to limit the text.
        return metrics.boundingRect(QRectF(0, 0, width, 1e7), flags, text).height();
    }
};

QFont PdfDocument::font(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies(FontLoader::families());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PdfDocument::ensureFonts()
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait for it to end; later calls do
    // nothing.
    std::call_once(once, []() { FontLoader::registerBundledFonts(); });
}

PdfDocument::PdfDocument()
    : PdfDocument(Options())
{
}

PdfDocument::PdfDocument(Options options)
    : d(std::make_unique<Private>())
{
    ensureFonts();
    d->options = std::move(options);
    // The buffer has to be open before the writer sends anything to it.
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    d->writer->setResolution(72); // one unit is one point
    d->writer->setCreator(QStringLiteral("Tavelo"));
    d->writer->setTitle(d->options.title);
    // The margins are kept here, so that the page numbers can go below them.
    d->writer->setPageLayout(QPageLayout(d->options.pageSize, d->options.orientation, QMarginsF(0, 0, 0, 0)));
    // Taken from the layout just set, so the orientation is already applied. A4 upright is 595 x
    // 842 points; margins of 10 mm leave a content area of about 538 x 785.
    d->page = d->writer->pageLayout().fullRectPoints().size();
    const QMarginsF m = d->options.margins * kPdfPointsPerMm;
    d->content = QRectF(m.left(), m.top(), d->page.width() - m.left() - m.right(),
                        d->page.height() - m.top() - m.bottom());
    // add() appends to the last page, so one must exist before any block.
    d->startPage();
}

PdfDocument::~PdfDocument() = default;

QSizeF PdfDocument::contentSize() const
{
    return d->content.size();
}

int PdfDocument::pageCount() const
{
    return int(d->pages.size());
}

void PdfDocument::addEstablishmentHeader(const EnteteRecuContent &header)
{
    const double height = EnteteRecuPainter::height(header, d->content.width(), d->writer.get());
    d->reserve(height);
    const QRectF area(d->content.left(), d->y, d->content.width(), height);
    // When replayed, the painter's device is the same writer the height was measured on, so the
    // header fills exactly the room reserved here.
    d->add([header, area](QPainter &p) { EnteteRecuPainter::paint(p, area, header); });
    d->y += height + kPdfBlockGap;
}

void PdfDocument::addText(const QString &text, double pointSize, bool bold, Qt::Alignment alignment,
                          const QColor &color)
{
    // A size of zero or less stands for the document's own font size.
    const QFont font = PdfDocument::font(pointSize > 0 ? pointSize : d->options.fontSize, bold);
    const int flags = kPdfTextFlags | int(alignment);
    const double height = d->textHeight(font, d->content.width(), flags, text);
    d->reserve(height);
    const QRectF area(d->content.left(), d->y, d->content.width(), height);
    d->add([font, flags, text, area, color](QPainter &p) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(area, flags, text);
    });
    // Text is followed by half the usual gap, 2 points, so consecutive paragraphs sit closer than
    // other blocks.
    d->y += height + kPdfBlockGap / 2;
}

void PdfDocument::addHeading(const QString &text, double pointSize)
{
    addText(text, pointSize, true, Qt::AlignLeft, QColor(0x1A, 0x52, 0x76));
}

void PdfDocument::addTable(const PdfTable &table)
{
    const int columns = int(table.columns.size());
    if (columns == 0)
        return;
    double weights = 0;
    // Negative weights count as zero, here and in the widths below, so the shares still add up to
    // the content width.
    for (const PdfTable::Column &column : table.columns)
        weights += std::max(0.0, column.weight);
    QList<double> lefts, widths;
    double x = d->content.left();
    for (const PdfTable::Column &column : table.columns) {
        // On a content width of 500, weights 2, 1, 1 give 250, 125 and 125. If no weight is
        // positive the columns are equal, which also avoids dividing by zero.
        const double w = weights > 0 ? d->content.width() * std::max(0.0, column.weight) / weights
                                     : d->content.width() / columns;
        lefts << x;
        widths << w;
        x += w;
    }
    const QFont cellFont = font(table.fontSize);
    const QFont headFont = font(table.fontSize, true);
    auto cellsOf = [columns](const QStringList &row) {
        // Extra cells are dropped and missing ones filled with empty text, because the loops index
        // every column.
        QStringList cells = row.mid(0, columns);
        while (cells.size() < columns)
            cells << QString();
        return cells;
    };
    auto heightOf = [&](const QStringList &cells, const QFont &f) {
        double h = 0;
        for (int c = 0; c < columns; ++c) {
            const int flags = kPdfTextFlags | int(table.columns[c].alignment);
            // The tallest cell sets the row height, measured at the width left inside the padding:
            // text 20 high gives a row of 26.
            h = std::max(h, d->textHeight(f, widths[c] - 2 * kPdfCellPadding, flags, cells[c]));
        }
        return h + 2 * kPdfCellPadding;
    };
    QList<Qt::Alignment> alignments;
    QStringList titles;
    for (const PdfTable::Column &column : table.columns) {
        alignments << column.alignment;
        titles << column.title;
    }
    const double headerHeight = heightOf(titles, headFont);

    // One row at `top`: background, texts, grid.
    auto rowOp = [lefts, widths, alignments, gridLine = table.gridLine](const QStringList &cells, double top,
                                                                        double height, const QFont &f,
                                                                        const QColor &background, const QColor &text) {
        // Everything is copied into the closure, since the table and these local lists are gone
        // when finish() runs it.
        return [=](QPainter &p) {
            const QRectF row(lefts.first(), top, lefts.last() + widths.last() - lefts.first(), height);
            // An invalid colour means no background; rows without a stripe use this.
            if (background.isValid())
                p.fillRect(row, background);
            p.setFont(f);
            p.setPen(text);
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF cell(lefts[c], top, widths[c], height);
                p.drawText(cell.adjusted(kPdfCellPadding, kPdfCellPadding, -kPdfCellPadding, -kPdfCellPadding),
                           kPdfTextFlags | int(alignments[c]), cells[c]);
            }
            p.setPen(QPen(gridLine, 0.5));
            p.setBrush(Qt::NoBrush);
            for (int c = 0; c < cells.size(); ++c)
                p.drawRect(QRectF(lefts[c], top, widths[c], height));
        };
    };
    // Capturing by reference is fine for this one: it is called only within addTable, unlike the
    // closures it records.
    auto placeHeader = [&]() {
        d->add(rowOp(titles, d->y, headerHeight, headFont, table.headerBackground, table.headerText));
        d->y += headerHeight;
    };

    const double firstRow = table.rows.isEmpty() ? 0 : heightOf(cellsOf(table.rows.first()), cellFont);
    // Header and first row are reserved together, so a header is not left alone at the foot of a
    // page.
    d->reserve(headerHeight + firstRow);
    placeHeader();
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList cells = cellsOf(table.rows[r]);
        const double height = r == 0 ? firstRow : heightOf(cells, cellFont);
        // The second test asks whether the page holds more than a header at its top. Without it, a
        // row taller than the page would leave a page with nothing but the header before it.
        if (d->y + height > d->content.bottom() && d->y > d->content.top() + headerHeight) {
            d->startPage();
            placeHeader();
        }
        // Stripes follow the row index over the whole table, so a page break does not restart the
        // alternation.
        const QColor background = r % 2 == 1 ? table.stripe : QColor();
        d->add(rowOp(cells, d->y, height, cellFont, background, Qt::black));
        d->y += height;
    }
    d->y += kPdfBlockGap;
}

void PdfDocument::addQrCode(const QrCode &code, double sideMillimetres, Qt::Alignment alignment,
                            const QString &caption)
{
    const double side = sideMillimetres * kPdfPointsPerMm;
    const QFont captionFont = font(7);
    // The caption may be wider than the code, 1.6 times its side. The closure below uses the same
    // factor; if they differed, the text could wrap to another height than the one reserved.
    const double captionHeight =
        caption.isEmpty() ? 0 : d->textHeight(captionFont, side * 1.6, kPdfTextFlags | Qt::AlignHCenter, caption);
    // One reservation for both keeps the caption on the page of its code.
    d->reserve(side + captionHeight);
    double left = d->content.left();
    if (alignment & Qt::AlignRight)
        left = d->content.right() - side;
    else if (alignment & Qt::AlignHCenter)
        left = d->content.center().x() - side / 2;
    const QRectF area(left, d->y, side, side);
    d->add([code, area, caption, captionFont, captionHeight](QPainter &p) {
        code.paint(p, area, 2);
        if (!caption.isEmpty()) {
            p.setFont(captionFont);
            p.setPen(Qt::black);
            const double width = area.width() * 1.6;
            p.drawText(QRectF(area.center().x() - width / 2, area.bottom(), width, captionHeight),
                       kPdfTextFlags | Qt::AlignHCenter, caption);
        }
    });
    d->y += side + captionHeight + kPdfBlockGap;
}

void PdfDocument::addImage(const QImage &image, double widthMillimetres, Qt::Alignment alignment)
{
    if (image.isNull() || image.width() == 0)
        return;
    // The width is capped at the content width and the height follows from the image's
    // proportions.
    double width = std::min(widthMillimetres * kPdfPointsPerMm, d->content.width());
    double height = width * image.height() / image.width();
    if (height > d->content.height()) {
        // The width is reduced first, while `height` still has its old value. On a 500 x 700
        // content area, a 400 x 800 image at width 500 would be 1000 high; the factor 0.7 makes it
        // 350 x 700.
        width *= d->content.height() / height;
        height = d->content.height();
    }
    d->reserve(height);
    double left = d->content.left();
    if (alignment & Qt::AlignRight)
        left = d->content.right() - width;
    else if (alignment & Qt::AlignHCenter)
        left = d->content.center().x() - width / 2;
    const QRectF area(left, d->y, width, height);
    d->add([image, area](QPainter &p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(area, image);
    });
    d->y += height + kPdfBlockGap;
}

void PdfDocument::addPainting(double heightMillimetres, Painting painting)
{
    // Capped at a full page, so the area given to the callback lies within the content area when
    // it starts a new page.
    const double height = std::min(heightMillimetres * kPdfPointsPerMm, d->content.height());
    d->reserve(height);
    const QRectF area(d->content.left(), d->y, d->content.width(), height);
    d->add([painting = std::move(painting), area](QPainter &p) {
        p.save();
        // The clip keeps the callback from drawing over neighbouring blocks; the surrounding save
        // and restore remove it afterwards.
        p.setClipRect(area);
        painting(p, area);
        p.restore();
    });
    d->y += height + kPdfBlockGap;
}

void PdfDocument::addSpacing(double millimetres)
{
    // Space never opens a page by itself: it stops at the bottom margin, and the next block with a
    // height moves on.
    d->y = std::min(d->content.bottom(), d->y + millimetres * kPdfPointsPerMm);
}

void PdfDocument::newPage()
{
    d->startPage();
}

QByteArray PdfDocument::finish()
{
    // A document can be finished once; a second call gives an empty array. Blocks must be added
    // before, as measuring needs the writer that is released below.
    if (d->finished)
        return {};
    d->finished = true;
    QPainter painter;
    if (!painter.begin(d->writer.get()))
        return {};
    const int total = int(d->pages.size());
    const QFont footerFont = font(8);
    // Centres a box 12 points high in the bottom margin: with a page of 842 and content ending at
    // 814, it runs from 822 to 834.
    const double footerTop = d->content.bottom() + (d->page.height() - d->content.bottom()) / 2 - 6;
    for (int i = 0; i < total; ++i) {
        // The writer already starts with a first page, so a new one is asked for only from the
        // second on.
        if (i > 0)
            d->writer->newPage();
        for (const Private::Op &op : d->pages[i]) {
            // Pens, fonts and clips set by one block must not reach the next one or the page
            // number.
            painter.save();
            op(painter);
            painter.restore();
        }
        if (d->options.pageNumbers) {
            painter.setFont(footerFont);
            painter.setPen(QColor(0x61, 0x61, 0x61));
            painter.drawText(QRectF(d->content.left(), footerTop, d->content.width(), 12), Qt::AlignCenter,
                             QStringLiteral("Page %1 / %2").arg(i + 1).arg(total));
        }
    }
    // The order matters: the painter must let go of the writer before it is destroyed, and the
    // writer must finish its output while the buffer is still open.
    painter.end();
    d->writer.reset(); // flushes the end of the file
    d->buffer.close();
    return d->bytes;
}

} // namespace app
