/*
 * Serves fixed demonstration records for notifications, teachers, classes and students. Each
 * getter first sleeps, the notifications for the short delay and the others for the long one, and
 * then builds a new list, so callers meet the same asynchronous behaviour as with a real source.
 * No state changes between calls, so they can be made in any order.
 */
#include "app/legacy/providers/mock_data_provider.h"

#include <QCoroTimer>
#include <QDateTime>

namespace app {

MockDataProvider::MockDataProvider(QObject *parent)
    : QObject(parent)
{
}

// Lets the caller choose the waiting times, for example zero in a test that should not pause.
MockDataProvider::MockDataProvider(std::chrono::milliseconds shortDelay, std::chrono::milliseconds longDelay,
                                   QObject *parent)
    : QObject(parent)
    , m_shortDelay(shortDelay)
    , m_longDelay(longDelay)
{
}

// Shared with ExtendedUserProvider, which discards a cached user list when an address contains
// this text. Demonstration users cached under an earlier value would no longer be recognised after
// a change.
QString MockDataProvider::demoEmailDomain()
{
    return QStringLiteral("example.org");
}

// Has nothing to prepare and never suspends; it returns the provider itself, like the init() of
// the other providers.
QCoro::Task<MockDataProvider *> MockDataProvider::init()
{
    co_return this;
}

QCoro::Task<QList<QVariantMap>> MockDataProvider::getNotifications()
{
    co_await QCoro::sleepFor(m_shortDelay);
    // Taken after the sleep, so the ages below are relative to delivery. At 10:00, the first entry
    // is stamped 08:00 (7200 seconds earlier) and the second 10:00 the day before.
    const QDateTime now = QDateTime::currentDateTime();
    QList<QVariantMap> list{
        {{QStringLiteral("id"), 1},
         {QStringLiteral("title"), QStringLiteral("New Assignment")},
         {QStringLiteral("message"), QStringLiteral("Math homework due tomorrow")},
         {QStringLiteral("read"), false},
         {QStringLiteral("timestamp"), now.addSecs(-2 * 3600).toString(Qt::ISODateWithMs)}},
        {{QStringLiteral("id"), 2},
         {QStringLiteral("title"), QStringLiteral("Class Cancelled")},
         {QStringLiteral("message"), QStringLiteral("English class cancelled for today")},
         {QStringLiteral("read"), true},
         {QStringLiteral("timestamp"), now.addSecs(-24 * 3600).toString(Qt::ISODateWithMs)}},
    };
    co_return list;
}

QCoro::Task<QList<QVariantMap>> MockDataProvider::getTeachers()
{
    co_await QCoro::sleepFor(m_longDelay);
    // The addresses are built from the shared domain rather than spelled out, which keeps them in
    // step with the check on cached users.
    const QString domain = demoEmailDomain();
    QList<QVariantMap> list{
        {{QStringLiteral("id"), 1},
         {QStringLiteral("name"), QStringLiteral("Mariama Diallo")},
         {QStringLiteral("subject"), QStringLiteral("Mathematics")},
         {QStringLiteral("email"), QStringLiteral("mariama.diallo@") + domain}},
        {{QStringLiteral("id"), 2},
         {QStringLiteral("name"), QStringLiteral("Ibrahima Camara")},
         {QStringLiteral("subject"), QStringLiteral("English")},
         {QStringLiteral("email"), QStringLiteral("ibrahima.camara@") + domain}},
    };
    co_return list;
}

QCoro::Task<QList<ClassModel>> MockDataProvider::getClasses()
{
    co_await QCoro::sleepFor(m_longDelay);
    ClassModel a;
    // Class ids are strings, whereas the notifications and teachers above use integers.
    a.id = QStringLiteral("1");
    a.nom = QStringLiteral("Classe A");
    a.capacite = 25;
    a.description = QStringLiteral("Classe de mathématiques avancées");
    a.cycle = Cycle::lycee;
    a.couleur = QColor(0x21, 0x96, 0xF3); // standard blue
    ClassModel b;
    b.id = QStringLiteral("2");
    b.nom = QStringLiteral("Classe B");
    b.capacite = 20;
    b.description = QStringLiteral("Classe de littérature anglaise");
    b.cycle = Cycle::college;
    b.couleur = QColor(0x4C, 0xAF, 0x50); // standard green
    QList<ClassModel> list{a, b};
    co_return list;
}

QCoro::Task<QList<Student>> MockDataProvider::getStudents()
{
    co_await QCoro::sleepFor(m_longDelay);
    const QString domain = demoEmailDomain();
    // The values are matched by position, so a change in the order of Student's fields must be
    // repeated here. The class is given as the text "Class A", which is neither the id nor the nom
    // that getClasses() returns.
    Student a{1, QStringLiteral("Aïssatou Bah"), QStringLiteral("aissatou.bah@") + domain, QStringLiteral("+224 600 00 00 01"),
              QStringLiteral("Class A"), QStringLiteral("assets/images/placeholder.jpg"), 15,
              QStringLiteral("Quartier Almamya, Conakry"), QStringLiteral("Oumar Bah"), QStringLiteral("+224 600 00 00 11")};
    Student b{2, QStringLiteral("Mamadou Sylla"), QStringLiteral("mamadou.sylla@") + domain, QStringLiteral("+224 600 00 00 02"),
              QStringLiteral("Class B"), QStringLiteral("assets/images/placeholder.jpg"), 16,
              QStringLiteral("Quartier Madina, Conakry"), QStringLiteral("Fatoumata Sylla"), QStringLiteral("+224 600 00 00 12")};
    QList<Student> list{a, b};
    co_return list;
}

} // namespace app
