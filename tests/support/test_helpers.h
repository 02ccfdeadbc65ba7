#pragma once

// Small helpers many test files share (they compile together in batches, so
// each lives here once instead of in every file).
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

#include <chrono>

namespace testsupport {

inline bool shown(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

// Awaits the timer itself: awaiting QTimer::timeout binds its private signal
// tag through a null pointer.
inline QCoro::Task<void> pause(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A back-end address on this machine where nothing listens.
inline QString unreachableBase()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

} // namespace testsupport
