/*
 * Previews a PDF held in memory as a column of page images and prints the same bytes. The
 * constructor loads the document through m_buffer, then creates a label and an empty image for
 * each page. renderPages fills them, first from the constructor and again when the event filter
 * sees the visible area change width. If the document cannot be used, the constructor stops early
 * and leaves a message and the close button.
 */
#include "app/widgets/pdf_preview_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/documents/pdf_print_helper.h"
#include "app/translations/app_translations.h"
#include "app/widgets/snackbar_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app {

PdfPreviewDialog::PdfPreviewDialog(QByteArray bytes, QString documentName, QWidget *parent)
    : QDialog(parent)
    , m_bytes(std::move(bytes))
    , m_name(std::move(documentName))
{
    setObjectName(QStringLiteral("pdf_preview_dialog"));
    setWindowTitle(m_name);
    resize(820, 900);

    // setData has no effect on an open buffer, so it comes first; the document then needs the
    // buffer open for reading.
    m_buffer.setData(m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    m_document->load(&m_buffer);

    auto *column = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pdf_preview_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *sheet = new QWidget();
    sheet->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{textDisabled};")));
    // The layout is in place before setWidget, as QScrollArea requires. The scroll area then owns
    // the sheet, which is why it was created without a parent.
    m_pages = new QVBoxLayout(sheet);
    m_pages->setContentsMargins(12, 12, 12, 12);
    m_pages->setSpacing(12);
    m_scroll->setWidget(sheet);
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    auto *row = new QHBoxLayout();
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("pdf_preview_info"));
    row->addWidget(m_info, 1);
    m_print = new QPushButton(AppTranslations::tr(QStringLiteral("common_print")), this);
    m_print->setObjectName(QStringLiteral("pdf_preview_print"));
    auto *close = new QPushButton(AppTranslations::tr(QStringLiteral("common_close")), this);
    close->setObjectName(QStringLiteral("pdf_preview_close"));
    row->addWidget(m_print);
    row->addWidget(close);
    column->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this]() {
        // A QCoro task starts running when called and goes on after its task object is destroyed,
        // so the result can be dropped here.
        auto running = printDocument();
        Q_UNUSED(running);
    });

    if (!isLoaded()) {
        m_info->setText(AppTranslations::tr(QStringLiteral("pdf_preview_unavailable")));
        m_print->setEnabled(false);
        return;
    }
    m_info->setText(AppTranslations::trParams(QStringLiteral("pdf_preview_pages"),
                                              {{QStringLiteral("count"), QString::number(pageCount())}}));
    // The labels and images grow together, so one page index from 0 serves both lists; renderPages
    // relies on that.
    for (int page = 0; page < pageCount(); ++page) {
        auto *label = new QLabel();
        label->setObjectName(QStringLiteral("pdf_preview_page_%1").arg(page));
        label->setAlignment(Qt::AlignHCenter);
        m_pages->addWidget(label);
        m_pageLabels << label;
        m_images << QImage();
    }
    m_pages->addStretch(1);
    // The area is not laid out yet, so this width is provisional and a later resize renders again
    // if it differs enough.
    renderPages();
}

// Members are destroyed before child objects, so without this call m_buffer would be gone while
// m_document, a child of the dialog, still used it.
PdfPreviewDialog::~PdfPreviewDialog()
{
    // The document reads from the buffer until it is closed.
    m_document->close();
}

bool PdfPreviewDialog::isLoaded() const
{
    // A document that loads but has no page counts as not loaded, so the preview and the printing
    // both refuse it.
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

int PdfPreviewDialog::pageCount() const
{
    return isLoaded() ? m_document->pageCount() : 0;
}

QImage PdfPreviewDialog::pageImage(int page) const
{
    // The image is also null for a page that renderPages had to skip.
    return page >= 0 && page < m_images.size() ? m_images.at(page) : QImage();
}

void PdfPreviewDialog::renderPages()
{
    if (!isLoaded())
        return;
    // The scroll bar's width is set aside even while the bar is hidden, so the pages still fit
    // when it appears.
    const int available = m_scroll->viewport()->width() - m_pages->contentsMargins().left() -
                          m_pages->contentsMargins().right() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int width = std::clamp(available, 200, 1400);
    // Rendering every page is costly, so small changes are ignored. After a rendering at 762, a
    // width of 770 does nothing and 778 renders again; the comparison is with the last rendered
    // width, so small steps add up.
    if (std::abs(width - m_renderedWidth) < 16)
        return;
    m_renderedWidth = width;
    const double ratio = devicePixelRatioF();
    for (int page = 0; page < m_pageLabels.size(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        // A page without a size would divide by zero below; it keeps the image it had.
        if (points.width() <= 0 || points.height() <= 0)
            continue;
        // Rendered in device pixels to stay sharp. A page of 595 by 842 points at width 762 and
        // ratio 2 becomes 1524 by 2157 pixels, and setting the ratio on the image brings it back
        // to 762 on screen.
        const QSize pixels(qRound(width * ratio), qRound(width * ratio * points.height() / points.width()));
        QImage image = m_document->render(page, pixels);
        image.setDevicePixelRatio(ratio);
        m_images[page] = image;
        m_pageLabels.at(page)->setPixmap(QPixmap::fromImage(image));
    }
}

bool PdfPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Pages follow the width of the visible area, once it is laid out.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        renderPages();
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<bool> PdfPreviewDialog::printDocument()
{
    if (!isLoaded())
        co_return false;
    // The dialog can be destroyed while the print is awaited, so this guard is tested before any
    // member is used again. The disabled button prevents a second print from it meanwhile.
    QPointer<PdfPreviewDialog> self(this);
    m_print->setEnabled(false);
    bool printed = false;
    QString failure;
    try {
        printed = co_await PdfPrintHelper::print(m_bytes, m_name);
    } catch (const std::exception &error) {
        // Only recorded here, because the message may be shown only once the dialog is known to
        // exist.
        failure = QString::fromUtf8(error.what());
    }
    // The result is a local of the coroutine and can still be returned without the dialog.
    if (!self)
        co_return printed;
    m_print->setEnabled(true);
    if (!failure.isEmpty())
        SnackbarHelper::show(AppTranslations::tr(QStringLiteral("pdf_print_failed")),
                             AppTranslations::tr(QStringLiteral("common_error")));
    co_return printed;
}

} // namespace app
