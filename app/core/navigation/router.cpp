/*
 * Runs the stack of routes shown in a QStackedWidget. A request goes through makeEntry(), which
 * resolves guards and names, then admitted(), and only then touches the stack, so a refusal
 * changes nothing. pushEntry() runs the binding and builds the page inside the entry's own
 * registry scope; dropEntry() undoes both and delivers the result. The last element of m_entries
 * is the current route, and the getters read from it.
 */
#include "app/core/navigation/router.h"

#include "engine/startup_marks.h"

#include "app/core/service_registry.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QUrl>

namespace app {

namespace {
QPointer<Router> g_current;
constexpr int kFadeMs = 200;
} // namespace

// One element of the stack. The scope is the key under which the registry files what this entry
// registered. The page is a guarded pointer, since the widget can be destroyed elsewhere first.
struct Router::Entry {
    QString name;       // without the query part
    QString fullName;   // as asked, query included
    QVariant arguments;
    QString scope;
    QPointer<QWidget> page;
    std::unique_ptr<Binding> binding;
    ResultCallback onResult;
};

Router::Router(QStackedWidget *stack, std::vector<RouteDefinition> routes, QString unknownRoute,
               std::function<QWidget *()> unknownPage, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_routes(std::move(routes))
    , m_unknownRoute(std::move(unknownRoute))
    , m_unknownPage(std::move(unknownPage))
{
}

Router::~Router()
{
    // Entries go from the top down, each off the stack before it is dropped; their result
    // callbacks still run, with an invalid result.
    while (!m_entries.empty()) {
        auto entry = std::move(m_entries.back());
        m_entries.pop_back();
        dropEntry(std::move(entry), {});
    }
    // A router that has been superseded must not clear its successor. The navigator pointer is a
    // plain one and would dangle if not reset here, whereas g_current clears itself.
    if (g_current == this) {
        g_current = nullptr;
        Navigator::setCurrent(nullptr);
    }
}

Router *Router::current()
{
    return g_current.data();
}

void Router::setCurrent(Router *router)
{
    g_current = router;
    Navigator::setCurrent(router);
}

QString Router::currentRoute() const
{
    return m_entries.empty() ? QString() : m_entries.back()->name;
}

QVariant Router::arguments() const
{
    return m_entries.empty() ? QVariant() : m_entries.back()->arguments;
}

QUrlQuery Router::currentQuery() const
{
    if (m_entries.empty())
        return {};
    return QUrlQuery(QUrl(m_entries.back()->fullName).query());
}

QStringList Router::stackNames() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e->name;
    return names;
}

QWidget *Router::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back()->page.data();
}

bool Router::hasRoute(const QString &name) const
{
    return find(name) != nullptr;
}

const RouteDefinition *Router::find(const QString &name) const
{
    for (const auto &r : m_routes) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

// Resolves a request without touching the stack. After a redirect, name and query come from the
// new target, while the arguments stay those of the original request.
std::unique_ptr<Router::Entry> Router::makeEntry(const QString &requested, const QVariant &arguments)
{
    QString fullName = requested;
    QString name = QUrl(requested).path();
    const RouteDefinition *route = find(name);

    // Guards may send the user elsewhere; a redirect is itself guarded, with a
    // bound so that two guards cannot send each other back and forth forever.
    for (int hops = 0; route && hops < 8; ++hops) {
        std::optional<QString> redirect;
        for (const auto &makeGuard : route->guards) {
            redirect = makeGuard()->redirect(name);
            if (redirect)
                break;
        }
        // No redirect, or one to the route itself, settles the target.
        if (!redirect || *redirect == name)
            break;
        fullName = *redirect;
        name = QUrl(fullName).path();
        route = find(name);
    }

    auto entry = std::make_unique<Entry>();
    entry->fullName = fullName;
    entry->arguments = arguments;
    // The running number keeps scopes apart when one route is on the stack twice, as
    // "route:3:/eleve" and "route:7:/eleve".
    entry->scope = QStringLiteral("route:%1:%2").arg(++m_nextId).arg(route ? name : m_unknownRoute);
    entry->name = route ? name : m_unknownRoute;
    return entry;
}

void Router::pushEntry(std::unique_ptr<Entry> entry)
{
    const RouteDefinition *route = find(entry->name);
    // The entry goes on the stack before its binding and page are made, so that code in them
    // asking for the current route or its arguments gets the new ones.
    m_entries.push_back(std::move(entry));
    Entry &e = *m_entries.back();

    auto &registry = ServiceRegistry::instance();
    // The previous scope is put back after the page is built; otherwise later registrations would
    // be filed under this entry and leave with it.
    const QString savedScope = registry.currentScope();
    registry.setCurrentScope(e.scope);
    if (route && route->binding) {
        e.binding = route->binding();
        e.binding->dependencies();
    }
    // Lazy controllers are created while the page is built: they belong here too.
    QWidget *page = route && route->page ? route->page() : (m_unknownPage ? m_unknownPage() : nullptr);
    registry.setCurrentScope(savedScope);

    e.page = page;
    if (page && m_stack)
        m_stack->addWidget(page);
    show();
    Q_EMIT routeChanged(e.name);
}

void Router::dropEntry(std::unique_ptr<Entry> entry, const QVariant &result)
{
    // Its controllers are closed first: nothing they still wait for is
    // written once the route is left.
    ServiceRegistry::Taken leaving = ServiceRegistry::instance().takeScope(entry->scope);
    if (entry->page) {
        if (m_stack)
            m_stack->removeWidget(entry->page);
        // Deletion waits for the event loop, because the page may be the one whose handler asked
        // to leave.
        entry->page->deleteLater();
    }
    leaving.release();
    // Called last, when the entry is off the stack and its page removed, so the callback can
    // itself navigate.
    if (entry->onResult)
        entry->onResult(result);
}

void Router::show()
{
    QWidget *page = currentPage();
    if (!page || !m_stack)
        return;
    m_stack->setCurrentWidget(page);
    engine::markStartup(QStringLiteral("route:") + currentRoute());
    auto *effect = new QGraphicsOpacityEffect(page);
    // The page owns the effect and the effect owns the animation. Showing the page again mid-fade
    // replaces the effect, which deletes the old one and its animation.
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, page, [page]() { page->setGraphicsEffect(nullptr); });
    fade->start();
}

// Tests the route left after redirects. Unknown routes, and all routes when no check is set, are
// admitted; orWhen is asked only after the check has refused.
bool Router::admitted(const Entry &entry)
{
    const RouteDefinition *route = find(entry.name);
    if (!route || !m_accessCheck || m_accessCheck(route->access))
        return true;
    if (route->access.orWhen && route->access.orWhen(entry.arguments))
        return true;
    Q_EMIT accessRefused(entry.name);
    return false;
}

void Router::toNamed(const QString &name, const QVariant &arguments, ResultCallback onResult)
{
    // Compared before guards run, so repeating the same request costs nothing. The second test
    // compares names without the query: with "/eleve?id=4" on top, "/eleve?id=5" is ignored too.
    // The callback of an ignored or refused push is never called.
    if (!m_entries.empty() && m_entries.back()->fullName == name)
        return;
    auto entry = makeEntry(name, arguments);
    if (!m_entries.empty() && m_entries.back()->name == entry->name)
        return;
    if (!admitted(*entry))
        return;
    entry->onResult = std::move(onResult);
    pushEntry(std::move(entry));
}

void Router::offAllNamed(const QString &name, const QVariant &arguments)
{
    auto entry = makeEntry(name, arguments);
    if (!admitted(*entry))
        return;
    std::vector<std::unique_ptr<Entry>> old;
    old.swap(m_entries);
    // The old entries' controllers are closed and out of the registry before
    // the new binding runs, so that the new page gets its own, even for a
    // route that was in the stack; the old pages still show until the new
    // one is in (the window never shows an empty stack).
    std::vector<ServiceRegistry::Taken> leaving;
    for (auto e = old.rbegin(); e != old.rend(); ++e)
        leaving.push_back(ServiceRegistry::instance().takeScope((*e)->scope));
    pushEntry(std::move(entry));
    // The new page is showing by now. Each old entry's callback still runs, with an invalid
    // result.
    while (!old.empty()) {
        auto e = std::move(old.back());
        old.pop_back();
        dropEntry(std::move(e), {});
    }
    for (ServiceRegistry::Taken &taken : leaving)
        taken.release();
}

// Replaces only the top entry; on an empty stack it amounts to a push.
void Router::offNamed(const QString &name, const QVariant &arguments)
{
    auto entry = makeEntry(name, arguments);
    if (!admitted(*entry))
        return;
    std::unique_ptr<Entry> top;
    ServiceRegistry::Taken leaving;
    if (!m_entries.empty()) {
        top = std::move(m_entries.back());
        m_entries.pop_back();
        // As for replace-all: closed and out before the new binding runs.
        leaving = ServiceRegistry::instance().takeScope(top->scope);
    }
    pushEntry(std::move(entry));
    if (top)
        dropEntry(std::move(top), {});
    leaving.release();
}

void Router::back(const QVariant &result)
{
    if (m_entries.size() < 2)
        return;
    auto top = std::move(m_entries.back());
    m_entries.pop_back();
    // The page below is made current before the top one is removed, so the stacked widget does not
    // pick a page itself.
    show();
    dropEntry(std::move(top), result);
    Q_EMIT routeChanged(currentRoute());
    Q_EMIT didPopNext(currentRoute());
}

// Pops one by one, so each step emits its signals and calls its callback. If the name is not
// found, the bottom route remains.
void Router::until(const QString &name)
{
    while (m_entries.size() > 1 && m_entries.back()->name != name)
        back();
}

} // namespace app
