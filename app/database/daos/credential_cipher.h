#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace app {

class KeyStore;

// Protects stored credentials (the token and secret key of external payment
// accounts) with AES-256-GCM. The key is 32 random bytes kept in the secure
// store under `keyName`, made on first use. A protected value is
// "enc:v1:" followed by base64 of nonce, ciphertext and tag; any other
// stored text is a value from before protection and is read as it is.
class CredentialCipher : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultKeyName = "tavelo_credentials_key";
    static constexpr const char *kPrefix = "enc:v1:";

    // `storage` is not owned; none uses the process's key store.
    explicit CredentialCipher(KeyStore *storage = nullptr, QString keyName = QString::fromLatin1(kDefaultKeyName),
                              QObject *parent = nullptr);
    ~CredentialCipher() override;

    // The process-wide cipher.
    static CredentialCipher &instance();

    // The key, loaded or made once; none when the secure store cannot answer.
    QCoro::Task<std::optional<QByteArray>> key();

    static bool isProtected(const QString &stored);
    // Empty text stays empty. Throws std::runtime_error when the cipher fails.
    static QString protect(const QString &plain, const QByteArray &key);
    // A value in plain form comes back unchanged; none when a protected value
    // does not open with this key (tampered, or another key).
    static std::optional<QString> reveal(const QString &stored, const QByteArray &key);

Q_SIGNALS:
    void keyLoaded();

private:
    KeyStore *m_storage;
    QString m_keyName;
    std::optional<QByteArray> m_key;
    bool m_loading = false;
};

} // namespace app
