/*
 * Turns a local database that cannot be opened into an exception, and provides the screen that
 * explains it. openLocalDatabaseOrThrow() awaits the opening and throws LocalDataUnreadable with
 * the database and the reason. The screen takes a file path and a reason, looks its texts up once
 * while it is built, and offers to set the file aside or to quit. It only emits signals for these
 * choices; the caller does the work and reports a failed attempt back through
 * showSetAsideFailure().
 */
#include "app/startup/local_data_error_app.h"

#include "app/database/app_database.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

// Keeps the address of the database without owning it, so the database must outlive any handler
// that uses it. The reason is stored twice: as UTF-8 for what(), and as a QString for display
// without converting back.
LocalDataUnreadable::LocalDataUnreadable(AppDatabase &owner, const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_owner(&owner)
    , m_reason(reason)
{
}

// A failed opening shows in the state of the database and not necessarily as an exception, hence
// the check after the await. Being a coroutine, it delivers the exception to whoever awaits the
// task; a caller that drops the task would not see it. The database must stay alive until the task
// ends.
QCoro::Task<> openLocalDatabaseOrThrow(AppDatabase &owner)
{
    co_await owner.initialize();
    if (!owner.isAvailable())
        throw LocalDataUnreadable(owner, owner.failure());
}

namespace {

// The object name gives style sheets and lookups a stable handle. Text starts at the top left; a
// caller that wants it centred, like the title, changes that afterwards.
QLabel *wrappedLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Shown before the language service has started (phase 2): the chosen
// language when there is one already, else the default.
QString screenText(const char *key, const QMap<QString, QString> &params = {})
{
    // Parameters are filled in after the lookup, so the placeholders in each translation must
    // match the names passed by the caller.
    const std::optional<AppLocale> locale = CurrentLocale::instance().locale();
    const QString text =
        AppTranslations::lookup(QString::fromLatin1(key), locale ? locale : AppTranslations::fallbackLocale());
    return AppTranslations::fillParams(text, params);
}

// A path breaks after its separators, so that a long one wraps on a phone
// instead of widening the screen.
QString breakablePath(QString text)
{
    // The break character has no width: "/a/b" still looks the same but grows from 4 to 6
    // characters. The result is therefore for display only and must not be used to open a file.
    // Every slash or backslash counts as a separator, also in an error message.
    const QChar zeroWidthSpace(0x200B);
    text.replace(QLatin1Char('/'), QString(QLatin1Char('/')) + zeroWidthSpace);
    text.replace(QLatin1Char('\\'), QString(QLatin1Char('\\')) + zeroWidthSpace);
    return text;
}

} // namespace

LocalDataErrorApp::LocalDataErrorApp(const QString &filePath, const QString &reason, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("localDataErrorPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xEB, 0xEE));
    setPalette(p);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("localDataErrorColumn"));
    // A readable line length on a wide window; the whole width on a phone.
    column->setMaximumWidth(640);
    outer->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *icon = new QLabel(column);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);

    auto *title = wrappedLabel(screenText("local_data_unreadable_title"), QStringLiteral("localDataErrorTitle"), column);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #B71C1C; font-size: 20pt; font-weight: bold;"));

    auto *body = wrappedLabel(screenText("local_data_unreadable_body"), QStringLiteral("localDataErrorBody"), column);
    body->setStyleSheet(QStringLiteral("font-size: 13pt;"));
    auto *choices =
        wrappedLabel(screenText("local_data_unreadable_choices"), QStringLiteral("localDataErrorChoices"), column);

    // The path is converted to native separators first, so Windows users see backslashes;
    // breakablePath() handles both kinds. The reason gets the same treatment because it may
    // contain a path too.
    auto *file = wrappedLabel(screenText("local_data_unreadable_file",
                                                        {{QStringLiteral("path"), breakablePath(QDir::toNativeSeparators(filePath))},
                                                         {QStringLiteral("error"), breakablePath(reason)}}),
                              QStringLiteral("localDataErrorFile"), column);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setStyleSheet(QStringLiteral("background: #FFCDD2; border-radius: 8px; padding: 10px; "
                                       "font-family: monospace; font-size: 10pt;"));

    // Created empty and hidden so that its slot between the file details and the buttons is
    // already reserved in the order; a hidden widget takes no room in the layout.
    m_failure = wrappedLabel(QString(), QStringLiteral("localDataErrorSetAsideFailure"), column);
    m_failure->setStyleSheet(QStringLiteral("color: #B71C1C; font-weight: bold;"));
    m_failure->hide();

    m_setAside = new QPushButton(screenText("local_data_set_aside"), column);
    m_setAside->setObjectName(QStringLiteral("localDataSetAsideButton"));
    m_setAside->setStyleSheet(QStringLiteral("QPushButton { background: #1A5276; color: white; padding: 12px 16px; "
                                             "border-radius: 10px; }"));
    // Only a file that is there can be moved aside.
    m_setAside->setVisible(QFileInfo::exists(filePath));
    // The click is passed on as a signal, because moving the file is the caller's task. The
    // existence test above runs once, while the screen is built.
    connect(m_setAside, &QPushButton::clicked, this, &LocalDataErrorApp::setAsideRequested);

    m_quit = new QPushButton(screenText("local_data_quit"), column);
    m_quit->setObjectName(QStringLiteral("localDataQuitButton"));
    m_quit->setStyleSheet(QStringLiteral("QPushButton { background: #E74C3C; color: white; padding: 12px 16px; "
                                         "border-radius: 10px; }"));
    connect(m_quit, &QPushButton::clicked, this, &LocalDataErrorApp::quitRequested);

    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addWidget(choices);
    layout->addWidget(file);
    layout->addWidget(m_failure);
    layout->addWidget(m_setAside);
    layout->addWidget(m_quit);
}

void LocalDataErrorApp::showSetAsideFailure(const QString &error)
{
    // Each call replaces the previous message, so repeated attempts do not pile up. The buttons
    // are left as they are, and the user can try again or quit.
    m_failure->setText(
        screenText("local_data_set_aside_failed", {{QStringLiteral("error"), breakablePath(error)}}));
    m_failure->show();
}

} // namespace app
