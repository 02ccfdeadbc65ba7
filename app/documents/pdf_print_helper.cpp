/*
 * Sends a finished PDF to the printing channel and falls back to offering the same file for
 * sharing. One coroutine makes up to three calls in a fixed order: it asks what the machine can
 * do, submits the job if printing is possible, and shares the bytes if it is not or if the job
 * fails. The helpers build the page format in points and turn an unsuccessful response into text
 * for the log and the exception.
 */
#include "app/documents/pdf_print_helper.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/plugin_channels.h"

#include <QDebug>
#include <QVariantMap>

#include <stdexcept>

namespace app {

namespace {
QString describe(const engine::MethodResponse &response)
{
    if (response.isNotImplemented())
        return QStringLiteral("not implemented");
    return response.errorCode() + QStringLiteral(": ") + response.errorMessage();
}

QVariantMap a4WithTwoCentimetreMargins()
{
    // A point is 1/72 inch and an inch is 2.54 cm, so the 21.0 cm width comes to about 595.3
    // points and each 2 cm margin to about 56.7.
    constexpr double pointsPerCm = 72.0 / 2.54;
    return {{QStringLiteral("width"), 21.0 * pointsPerCm},
            {QStringLiteral("height"), 29.7 * pointsPerCm},
            {QStringLiteral("marginTop"), 2.0 * pointsPerCm},
            {QStringLiteral("marginBottom"), 2.0 * pointsPerCm},
            {QStringLiteral("marginLeft"), 2.0 * pointsPerCm},
            {QStringLiteral("marginRight"), 2.0 * pointsPerCm}};
}
} // namespace

QCoro::Task<bool> PdfPrintHelper::print(QByteArray bytes, QString documentName, engine::Messenger *messenger)
{
    const engine::MethodChannel channel(messenger ? messenger : engine::defaultMessenger(),
                                        QString::fromUtf8(engine::channels::kPrinting));
    const engine::MethodResponse info = co_await channel.invokeMethod(QStringLiteral("printingInfo"));
    // A failed query counts as "cannot print" and is not reported; a missing key also reads as
    // false.
    const bool canPrint = info.isSuccess() && info.value().toMap().value(QStringLiteral("canPrint")).toBool();
    if (canPrint) {
        const QVariantMap job{{QStringLiteral("bytes"), bytes},
                              {QStringLiteral("name"), documentName},
                              {QStringLiteral("format"), a4WithTwoCentimetreMargins()},
                              {QStringLiteral("dynamicLayout"), true},
                              {QStringLiteral("usePrinterSettings"), false}};
        const engine::MethodResponse printed = co_await channel.invokeMethod(QStringLiteral("printPdf"), job);
        // A successful reply that carries false ends here as well: only a failed call goes on to
        // the share step.
        if (printed.isSuccess())
            co_return printed.value().toBool();
        qWarning().noquote() << "Printing failed:" << describe(printed);
    }
    const QVariantMap share{{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), documentName}};
    const engine::MethodResponse shared = co_await channel.invokeMethod(QStringLiteral("sharePdf"), share);
    if (!shared.isSuccess()) {
        const QString error = describe(shared);
        qWarning().noquote() << "Sharing the PDF failed:" << error;
        // A failed print was only logged, because sharing could still serve the user; after this
        // step nothing is left to try.
        throw std::runtime_error(error.toStdString());
    }
    co_return false;
}

} // namespace app
