#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <stdexcept>

class QLabel;
class QPushButton;

namespace app {

class AppDatabase;

// Start-up found the local database file unusable (it cannot be read as a
// database, or cannot be written). Carries the owner of that file, so the
// screen can move it aside.
class LocalDataUnreadable : public std::runtime_error {
public:
    LocalDataUnreadable(AppDatabase &owner, const QString &reason);
    AppDatabase &owner() const { return *m_owner; }
    QString reason() const { return m_reason; }

private:
    AppDatabase *m_owner;
    QString m_reason;
};

// Phase 1's database step on `owner`: opens and checks it, and throws
// LocalDataUnreadable when it cannot be used.
QCoro::Task<> openLocalDatabaseOrThrow(AppDatabase &owner);

// The screen start-up shows instead of the application when the local data
// cannot be used: what happened, the file, and the two ways on: quit, or
// move the file aside (kept, renamed in its folder) and start again with a
// new one filled from the back end after sign-in. Nothing is deleted.
class LocalDataErrorApp : public QWidget {
    Q_OBJECT
public:
    LocalDataErrorApp(const QString &filePath, const QString &reason, QWidget *parent = nullptr);

    // The setting aside failed: said on the screen, which stays.
    void showSetAsideFailure(const QString &error);

    QPushButton *quitButton() const { return m_quit; }
    QPushButton *setAsideButton() const { return m_setAside; }

Q_SIGNALS:
    void quitRequested();
    void setAsideRequested();

private:
    QPushButton *m_quit = nullptr;
    QPushButton *m_setAside = nullptr;
    QLabel *m_failure = nullptr;
};

} // namespace app
