/*
 * Keeps the one pointer through which controllers reach the screen, with a silent port standing in
 * while none is installed. It also turns a write's outcome into a titled message for whichever
 * port it is called on.
 */
#include "app/shell/kit/ui_port.h"

#include "app/translations/app_translations.h"

namespace app {

namespace {

// Answers every question with "no" and shows nothing: a controller used
// before the screens exist does no harm.
class SilentUiPort : public UiPort
{
public:
    void notify(const QString &, const QString &, WriteOutcome::Tone) override {}
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return false; }
    void navigate(const QString &, const QVariant &) override {}
    void replaceAll(const QString &, const QVariant &) override {}
    void replace(const QString &, const QVariant &) override {}
    void back(const QVariant &) override {}
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QByteArray) override { co_return std::nullopt; }
    QCoro::Task<QVariant> openDialog(QString, QVariant) override { co_return QVariant(); }
};

// Not owned: a port has to stay alive until it is uninstalled or another is installed.
UiPort *gInstalledUiPort = nullptr;

} // namespace

void UiPort::notifyOutcome(const WriteOutcome &outcome)
{
    QString key;
    // The tone picks the title only; the message is the outcome's own text.
    switch (outcome.tone()) {
    case WriteOutcome::Tone::Success:
        key = QStringLiteral("common_success");
        break;
    case WriteOutcome::Tone::Warning:
        key = QStringLiteral("common_saved_locally");
        break;
    case WriteOutcome::Tone::Error:
        key = QStringLiteral("common_error");
        break;
    }
    notify(outcome.displayMessage(), AppTranslations::tr(key), outcome.tone());
}

UiPort &UiPort::current()
{
    static SilentUiPort silent;
    return gInstalledUiPort ? *gInstalledUiPort : silent;
}

void UiPort::install(UiPort *port)
{
    gInstalledUiPort = port;
}

UiPort *UiPort::installed()
{
    return gInstalledUiPort;
}

void UiPort::uninstall(UiPort *port)
{
    // Clears only its own installation: if B was installed after A, uninstalling A leaves B in
    // place.
    if (gInstalledUiPort == port)
        gInstalledUiPort = nullptr;
}

} // namespace app
