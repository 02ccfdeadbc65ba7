/*
 * Prepares a signed-in session in which the payment screen can run on scripted answers. The
 * constructor signs in, registers and starts the provider service, then scripts default routes;
 * controller() joins that service to the account calls and to hooks that record waits and opened
 * addresses. A test adjusts the accounts, routes or flags before a load and reads the recorded
 * lists afterwards. The hooks capture `this`, so a world must stay in place and outlive its
 * controllers. The registry owns the service, so tests clear it between worlds.
 */
#pragma once

// What the payment screen's tests share: the real session, connectivity and
// provider client over the fake back end, the provider's routes scripted,
// and the screen's controller over account calls the test chooses.
#include "tests/support/feature_fixture.h"

#include "app/core/service_registry.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/services/djomy/djomy_payment_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <memory>

namespace djomyscreentest {

using testsupport::Envelope;
using testsupport::ScriptedAnswer;

// Both rights, the default for DjomyWorld. Passing afficher_api_externe alone gives the read-only
// page.
inline const QStringList &djomyAllKeys()
{
    static const QStringList keys{QStringLiteral("afficher_api_externe"), QStringLiteral("modifier_configuration")};
    return keys;
}

// Accounts held in memory, for the payment-flow tests that do not look at
// the accounts themselves.
struct DjomyHeldAccounts {
    QList<app::ApiExterne> accounts;
    // Changes are recorded here and not applied to `accounts`, so a reload after a save still
    // lists the old values.
    QList<QPair<qint64, app::DjomyAccountChange>> updates;
    QList<app::DjomyAccountChange> creations;

    // The calls read `accounts` when they run, so a list set after the controller was made is seen
    // by the next load.
    app::DjomyAccounts calls()
    {
        app::DjomyAccounts out;
        out.list = [this]() -> QCoro::Task<app::DjomyAccountList> {
            app::DjomyAccountList listed;
            listed.ok = true;
            listed.accounts = accounts;
            co_return listed;
        };
        // The arguments are taken by value so that the coroutine frame holds its own copies.
        out.update = [this](qint64 id, app::DjomyAccountChange change) -> QCoro::Task<app::WriteResult<app::ApiExterne>> {
            updates.append({id, change});
            app::WriteResult<app::ApiExterne> result;
            result.outcome = app::WriteOutcome::savedOutcome(id);
            co_return result;
        };
        out.create = [this](app::DjomyAccountChange change) -> QCoro::Task<app::WriteResult<app::ApiExterne>> {
            creations.append(change);
            app::WriteResult<app::ApiExterne> result;
            // Every creation reports the same id, 99, so two creations cannot be told apart by it.
            result.outcome = app::WriteOutcome::savedOutcome(99);
            co_return result;
        };
        return out;
    }
};

inline app::ApiExterne djomyAccount(qint64 id, const QString &nom, const QString &url, bool withCredentials)
{
    app::ApiExterne record;
    record.id = QString::number(id);
    record.nom = nom;
    record.url = url;
    record.type = QStringLiteral("Paiement");
    // Only the flags are set; a test that needs real credential values fills token and secretKey
    // itself.
    record.hasToken = withCredentials;
    record.hasSecretKey = withCredentials;
    return record;
}

struct DjomyWorld {
    // Member initialisers run before this body, so `config` is already filled when its answer is
    // scripted, although it is declared further down. Changing `config` later requires scripting
    // the route again.
    explicit DjomyWorld(const QStringList &keys = djomyAllKeys())
    {
        f.signIn(keys);
        service = app::ServiceRegistry::instance().put<app::DjomyPaymentApiService>(
            std::make_unique<app::DjomyPaymentApiService>(f.restContext()));
        QCoro::waitFor(service->onInit());
        f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(config)));
        f.backend.on("GET", "/djomy/payments", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
    }

    // A controller over `accounts` (the held ones when none are given).
    std::unique_ptr<app::DjomyIntegrationController> controller(std::optional<app::DjomyAccounts> accounts = std::nullopt)
    {
        app::DjomyIntegrationController::Options options;
        options.accounts = accounts ? *accounts : held.calls();
        options.payments = service;
        // The test starts the load itself, which lets it build the view first and watch the
        // loading page.
        options.loadOnStart = false;
        // Returns at once, so waiting costs no real time; the delay asked for is kept in `waits`.
        options.wait = [this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            waits << delay;
            co_return;
        };
        options.openUrl = [this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return openSucceeds;
        };
        return std::make_unique<app::DjomyIntegrationController>(options);
    }

    int djomyRequests() const
    {
        int n = 0;
        for (const auto &r : f.backend.requests())
            n += r.route.startsWith(QStringLiteral("/djomy")) ? 1 : 0;
        return n;
    }

    int providerWrites() const
    {
        int n = 0;
        // && binds tighter than ?:, so a request counts when it is under /djomy and is not a GET.
        for (const auto &r : f.backend.requests())
            n += r.route.startsWith(QStringLiteral("/djomy")) && r.method != QLatin1String("GET") ? 1 : 0;
        return n;
    }

    QJsonObject config{{"direct_payment_methods", QJsonArray{"OM", "MOMO", "PAYCARD"}},
                       {"gateway_only_methods", QJsonArray{"CARD"}},
                       {"webhook_url", "https://ecole.example/api/djomy/webhook"},
                       {"webhook_is_local", true},
                       {"webhook_ngrok_command", "ngrok http 9000 --region eu"}};
    testsupport::FeatureFixture f;
    // Not owned: the pointer dangles once the registry is cleared.
    app::DjomyPaymentApiService *service = nullptr;
    DjomyHeldAccounts held;
    QList<std::chrono::milliseconds> waits;
    QList<QUrl> opened;
    bool openSucceeds = true;
};

} // namespace djomyscreentest
