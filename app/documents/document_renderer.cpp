/*
 * Runs drawing jobs on Qt's global thread pool and brings their results back to the awaiting
 * coroutine. The awaitable calls register the fonts first, then start a worker that goes through
 * the matching "Now" function inside runRenderJob. A failure crosses the thread boundary as text:
 * runRenderJob catches the exception on the worker, and valueOrThrow raises a std::runtime_error
 * again after the co_await. The "Now" functions throw directly and can be called without any of
 * this.
 */
#include "app/documents/document_renderer.h"

#include <QCoroFuture>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace app {

namespace {

// What a worker hands back: the result, or the reason it has none.
template<class T>
struct RenderOutcome {
    // Meaningful only while `error` is empty; after a failure it is still the default-constructed
    // T, so T needs a default constructor.
    T value{};
    QString error;
};

template<class T, class F>
RenderOutcome<T> runRenderJob(F &&work)
{
    RenderOutcome<T> outcome;
    try {
        outcome.value = work();
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
        // An empty `error` means success to valueOrThrow, so an exception without a message must
        // be given one, or its default value would pass for a result.
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("échec du rendu");
    } catch (...) {
        outcome.error = QStringLiteral("échec du rendu");
    }
    return outcome;
}

template<class T>
T valueOrThrow(RenderOutcome<T> outcome)
{
    if (!outcome.error.isEmpty())
        throw std::runtime_error(outcome.error.toStdString());
    // A member is not moved implicitly on return; without std::move the value would be copied.
    return std::move(outcome.value);
}

} // namespace

QByteArray DocumentRenderer::renderPdfNow(const PdfDocument::Options &options, const PdfJob &job)
{
    PdfDocument document(options);
    if (job)
        job(document);
    QByteArray bytes = document.finish();
    // finish() reports a painter that could not start as an empty array, which becomes an
    // exception here.
    if (bytes.isEmpty())
        throw std::runtime_error("PDF vide");
    return bytes;
}

QImage DocumentRenderer::renderImageNow(QSize size, const ImageJob &job)
{
    // QSize::isEmpty() holds as soon as one side is zero or negative, so 800 x 0 is refused too.
    if (size.isEmpty())
        throw std::runtime_error("taille d'image vide");
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill has to come before the job draws.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (job)
        job(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting ends before the image is handed out, so no active painter still refers to it.
    painter.end();
    return image;
}

QCoro::Task<QByteArray> DocumentRenderer::renderPdf(PdfDocument::Options options, PdfJob job)
{
    PdfDocument::ensureFonts();
    // The worker owns copies of `options` and `job`. The inner lambda may refer to them because
    // runRenderJob calls it before returning.
    QFuture<RenderOutcome<QByteArray>> future = QtConcurrent::run([options, job]() {
        return runRenderJob<QByteArray>([&]() { return renderPdfNow(options, job); });
    });
    RenderOutcome<QByteArray> outcome = co_await future;
    co_return valueOrThrow(std::move(outcome));
}

QCoro::Task<QList<QByteArray>> DocumentRenderer::renderPdfBatch(PdfDocument::Options options, QList<PdfJob> jobs)
{
    PdfDocument::ensureFonts();
    // All started at once: the global pool runs as many as it has threads.
    QList<QFuture<RenderOutcome<QByteArray>>> futures;
    futures.reserve(jobs.size());
    for (const PdfJob &job : jobs) {
        futures << QtConcurrent::run([options, job]() {
            return runRenderJob<QByteArray>([&]() { return renderPdfNow(options, job); });
        });
    }
    QList<RenderOutcome<QByteArray>> outcomes;
    outcomes.reserve(futures.size());
    // Awaiting in start order keeps the results in job order, whichever worker ends first. Errors
    // are raised only once all jobs are done: if jobs 1 and 2 fail, the caller gets the message of
    // job 1.
    for (QFuture<RenderOutcome<QByteArray>> &future : futures)
        outcomes << co_await future;
    QList<QByteArray> out;
    out.reserve(outcomes.size());
    for (RenderOutcome<QByteArray> &outcome : outcomes)
        out << valueOrThrow(std::move(outcome));
    co_return out;
}

QCoro::Task<QImage> DocumentRenderer::renderImage(QSize size, ImageJob job)
{
    // No PdfDocument is created on this path, so this call is what registers the fonts for the
    // job's text.
    PdfDocument::ensureFonts();
    QFuture<RenderOutcome<QImage>> future = QtConcurrent::run([size, job]() {
        return runRenderJob<QImage>([&]() { return renderImageNow(size, job); });
    });
    RenderOutcome<QImage> outcome = co_await future;
    co_return valueOrThrow(std::move(outcome));
}

} // namespace app
