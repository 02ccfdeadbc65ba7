#pragma once

#include "app/documents/pdf_document.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <QCoroTask>

#include <functional>

class QPainter;

namespace app {

// Draws documents on worker threads (QtConcurrent) and hands the results
// back to the awaiting coroutine, so that the window keeps turning while a
// batch of PDFs is drawn. A job must capture what it draws by value: it
// runs on another thread. A job that throws makes the await throw
// std::runtime_error with its message.
class DocumentRenderer {
public:
    // Fills a document; the renderer creates and finishes it.
    using PdfJob = std::function<void(PdfDocument &)>;
    using ImageJob = std::function<void(QPainter &, const QRectF &)>;

    static QCoro::Task<QByteArray> renderPdf(PdfDocument::Options options, PdfJob job);
    // One PDF per job, in the order of the jobs, drawn in parallel on the
    // global thread pool.
    static QCoro::Task<QList<QByteArray>> renderPdfBatch(PdfDocument::Options options, QList<PdfJob> jobs);
    // An image of `size` pixels on a white background.
    static QCoro::Task<QImage> renderImage(QSize size, ImageJob job);

    // The same work on the calling thread.
    static QByteArray renderPdfNow(const PdfDocument::Options &options, const PdfJob &job);
    static QImage renderImageNow(QSize size, const ImageJob &job);
};

} // namespace app
