// Printing of PDF documents: a print dialog, then each page of the document
// drawn onto the chosen printer.
#include "host/plugins/plugins.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

namespace host::plugins {

namespace {

// Returns true once the page loop has run to its end. An unreadable or empty document, a cancelled
// dialog and a printer that cannot start all return false, so the caller cannot tell them apart.
bool printDocument(const QByteArray &bytes, const QString &name)
{
    // The document reads from this buffer, so the buffer is declared first: locals are destroyed
    // in reverse order and it outlives the document.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        return false;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    QPrintDialog dialog(&printer);
    // The dialog writes the user's choices into the printer, so it must run before painting begins
    // and before the resolution is read.
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = printer.resolution();
    for (int page = 0; page < document.pageCount(); ++page) {
        // The printer already starts on a fresh page, so a call before page 0 would put out a
        // blank sheet.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // PDF sizes are in points, 72 to the inch. A page of 595 by 842 points at 600 dpi is
        // rendered at 4958 by 7017 pixels.
        const QSize pixels(qRound(points.width() / 72.0 * dpi), qRound(points.height() / 72.0 * dpi));
        const QImage image = document.render(page, pixels);
        const QRect target = painter.viewport();
        // Fits the page into the printable area without distortion, from the top left corner. A
        // 1000 by 2000 image on an 800 by 1000 area is drawn at 500 by 1000.
        const QSize scaled = pixels.scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(target.topLeft(), scaled), image);
    }
    painter.end();
    return true;
}

} // namespace

void PrintingPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar)
{
    engine::MethodChannel channel(registrar->messenger(), QString::fromUtf8(engine::channels::kPrinting));
    channel.setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
        if (call.method == QLatin1String("printingInfo")) {
            // Direct printing is reported as false because printPdf goes through the print dialog.
            result.success(QVariantMap{{QStringLiteral("canPrint"), true},
                                       {QStringLiteral("canShare"), true},
                                       {QStringLiteral("directPrint"), false}});
        } else if (call.method == QLatin1String("printPdf")) {
            result.success(printDocument(call.argument(QStringLiteral("bytes")).toByteArray(),
                                         call.argument(QStringLiteral("name")).toString()));
        } else if (call.method == QLatin1String("sharePdf")) {
            // Sharing a document on a desktop means saving it where the user says.
            const QString name = call.argument(QStringLiteral("name")).toString();
            const QString path = QFileDialog::getSaveFileName(nullptr, QString(), name, QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty()) {
                result.success(false);
                return;
            }
            QFile file(path);
            const QByteArray bytes = call.argument(QStringLiteral("bytes")).toByteArray();
            // A failed open skips the write, and a write that takes fewer bytes than given also
            // answers false.
            result.success(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        } else {
            result.notImplemented();
        }
    });
}

} // namespace host::plugins
