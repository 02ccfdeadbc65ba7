#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace app {

// The key-value preferences of the older cache and queue services: text and
// list-of-text values in the application's settings (or in a file of its own
// for tests).
class PreferencesStore {
public:
    // The application's own settings.
    PreferencesStore();
    // An INI file at `path`.
    explicit PreferencesStore(const QString &path);
    ~PreferencesStore();

    // The store the running program shares.
    static std::shared_ptr<PreferencesStore> shared();

    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList keys() const;
    // Where the values live.
    QString fileName() const;

private:
    bool flush();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace app
