#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

// A folder that lives as long as the test needs it and is removed after.
class TempDir {
public:
    TempDir()
        : m_dir(QDir::tempPath() + QStringLiteral("/tavelo-test-XXXXXX"))
    {
        QVERIFY2(m_dir.isValid(), "cannot create a temporary folder");
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
