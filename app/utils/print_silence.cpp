/*
 * Installs a Qt message handler that drops diagnostic output in builds with NDEBUG; the silence
 * outlasts the body it was set up for, and printsSilenced reports it.
 */
#include "app/utils/print_silence.h"

#include <QtGlobal>

namespace app {

namespace {
bool g_silenced = false;

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

void configureProductionConsoleSilence()
{
#if defined(NDEBUG)
    qInstallMessageHandler(discard);
    g_silenced = true;
#endif
}

void runWithSilencedPrints(const std::function<void()> &body)
{
    configureProductionConsoleSilence();
    body();
}

bool printsSilenced()
{
    return g_silenced;
}

} // namespace app
