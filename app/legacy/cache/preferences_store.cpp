/*
 * Wraps QSettings as a small store of strings and string lists. Each write or removal is
 * synchronised to storage at once instead of waiting for the event loop, and the setters return
 * whether QSettings reports no error.
 */
#include "app/legacy/cache/preferences_store.h"

#include <QSettings>

namespace app {

PreferencesStore::PreferencesStore()
    : m_settings(std::make_unique<QSettings>())
{
}

PreferencesStore::PreferencesStore(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

PreferencesStore::~PreferencesStore() = default;

std::shared_ptr<PreferencesStore> PreferencesStore::shared()
{
    // Built on the first call and then shared by all callers. The default QSettings takes its
    // location from the application's organisation and application names, so these must be set
    // before that call.
    static std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>();
    return store;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    // Tells an absent key, which gives none, from a stored empty string, which is returned as
    // such.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toStringList();
}

bool PreferencesStore::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    return flush();
}

bool PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    // An empty QStringList reads back as invalid from INI; keep it a list.
    m_settings->setValue(key, QVariant::fromValue(value));
    return flush();
}

void PreferencesStore::remove(const QString &key)
{
    m_settings->remove(key);
    flush();
}

bool PreferencesStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QStringList PreferencesStore::keys() const
{
    // Lists top-level keys only: QSettings reads "/" as a group separator, so a key such as "a/b"
    // does not appear here.
    return m_settings->childKeys();
}

QString PreferencesStore::fileName() const
{
    return m_settings->fileName();
}

bool PreferencesStore::flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace app
