/*
 * Checks the redirect decisions of the route guards without a router or a live session. A short
 * word for the visitor is turned into SessionFacts by facts(), and those facts go straight into
 * the static decide() of a middleware class. Each test slot is paired with a _data() slot, which
 * Qt Test runs first to fill the rows that QFETCH then reads by column name. The first pair checks
 * the exact target of role redirects, the second which routes need a session at all.
 */
#include "tests/support/test_registry.h"

#include "app/shell/route_guards.h"

#include <QTest>

using app::SessionFacts;

namespace {
// none: no session service; out: signed out; parent/teacher/admin: signed in.
SessionFacts facts(const QString &who)
{
    // "none" returns these defaults untouched, so that row also pins what a default SessionFacts
    // means to the guards.
    SessionFacts f;
    if (who == QLatin1String("none"))
        return f;
    f.serviceRegistered = true;
    // Any word but "out" counts as signed in. "admin" has no flag of its own: it is logged in with
    // parent and teacher both false.
    f.loggedIn = who != QLatin1String("out");
    f.parent = who == QLatin1String("parent");
    f.teacher = who == QLatin1String("teacher");
    return f;
}
} // namespace

class RouteGuardsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roleRedirects_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("expected"); // empty: shown
        const QString home = QStringLiteral("/home"), pd = QStringLiteral("/parent-dashboard"),
                      td = QStringLiteral("/enseignant-dashboard"), login = QStringLiteral("/login");
        // One line per route and one cell per visitor, in the order of who[] below; the two must
        // stay aligned, as the loop pairs them by index. For example, row[3] of the parent
        // dashboard is td: a teacher is sent to the teacher dashboard.
        const struct {
            QString route;
            QString row[5];
        } table[] = {
            // who:            none   out    parent teacher admin
            {home, {"", "", pd, td, ""}},
            {pd, {login, login, "", td, home}},
            {td, {login, login, pd, "", home}},
        };
        const QString who[5] = {"none", "out", "parent", "teacher", "admin"};
        for (const auto &t : table)
            for (int i = 0; i < 5; ++i)
                QTest::addRow("%s as %s", qPrintable(t.route), qPrintable(who[i])) << t.route << who[i] << t.row[i];
    }
    void roleRedirects()
    {
        QFETCH(QString, route);
        QFETCH(QString, who);
        QFETCH(QString, expected);
        const SessionFacts f = facts(who);
        std::optional<QString> r;
        if (route == QLatin1String("/home"))
            r = app::ParentBlockHomeMiddleware::decide(f);
        else if (route == QLatin1String("/parent-dashboard"))
            r = app::StaffOnlyParentDashboardMiddleware::decide(f);
        else
            r = app::TeacherOnlyDashboardMiddleware::decide(f);
        // No redirect becomes an empty string here, which is how the table marks a page that is
        // shown.
        QCOMPARE(r.value_or(QString()), expected);
    }

    void privateRoutesNeedASession_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("sentToLogin");
        QTest::newRow("splash signed out") << "/splash" << "out" << false;
        QTest::newRow("login without service") << "/login" << "none" << false;
        QTest::newRow("two-fa signed out") << "/two-fa-verify" << "out" << false;
        QTest::newRow("home signed out") << "/home" << "out" << true;
        QTest::newRow("classes without service") << "/classes" << "none" << true;
        QTest::newRow("classes signed in") << "/classes" << "admin" << false;
    }
    void privateRoutesNeedASession()
    {
        QFETCH(QString, route);
        QFETCH(QString, who);
        QFETCH(bool, sentToLogin);
        const auto r = app::AuthRequiredMiddleware::decide(route, facts(who));
        QCOMPARE(r.has_value(), sentToLogin);
        // Without a redirect there is nothing to dereference, so the target is compared only when
        // one exists.
        if (r)
            QCOMPARE(*r, QStringLiteral("/login"));
    }
};

TAVELO_TEST(RouteGuardsTest)
#include "route_guards_test.moc"
