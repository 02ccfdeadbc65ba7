/*
 * Encrypts short texts with AES-256-GCM and decrypts them, under one key held in a KeyStore.
 * Callers first await key(), which loads the key or creates it and keeps it in m_key, then pass it
 * to the static protect and reveal, which use no shared state. A protected value is kPrefix
 * followed by the Base64 of nonce, encrypted text and tag. protect throws on failure, whereas
 * reveal and key() answer none, so callers must handle a missing key.
 */
#include "app/database/daos/credential_cipher.h"

#include "app/utils/key_store.h"

#include <QCoroSignal>
#include <QDebug>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>

namespace app {

namespace {

// Sizes in bytes. 32 is the key length AES-256 requires; nonce and tag sizes are part of the
// stored layout, so changing either makes existing values unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr std::chrono::milliseconds kStoreTimeout{5000};

// Frees the context on every way out, throws and early returns included. Allocation can fail, so
// users test ctx before the first call; freeing null does nothing.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

CredentialCipher::CredentialCipher(KeyStore *storage, QString keyName, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_keyName(std::move(keyName))
{
}

CredentialCipher::~CredentialCipher() = default;

CredentialCipher &CredentialCipher::instance()
{
    static CredentialCipher cipher;
    return cipher;
}

QCoro::Task<std::optional<QByteArray>> CredentialCipher::key()
{
    // Copies: GCC 12 moves from a member named in co_return.
    if (m_key) {
        std::optional<QByteArray> copy = m_key;
        co_return copy;
    }
    // Another call is already loading. Waiting for its signal keeps two callers from each creating
    // a key, where the later write would replace the earlier key and strand the values protected
    // with it. The result may still be none if that load failed.
    if (m_loading) {
        co_await qCoro(this, &CredentialCipher::keyLoaded);
        std::optional<QByteArray> copy = m_key;
        co_return copy;
    }
    // A store given to the constructor comes first; the process-wide one is looked up only when a
    // key is needed.
    KeyStore *store = m_storage ? m_storage : KeyStore::process();
    if (!store) {
        qWarning().noquote() << "⚠️ Chiffrement: aucun stockage sécurisé";
        co_return std::nullopt;
    }
    // Set before the first suspension, so that a call arriving during the read takes the waiting
    // branch above.
    m_loading = true;
    const SecureRead stored = co_await store->read(m_keyName, kStoreTimeout);
    if (stored.ok && stored.value) {
        const QByteArray decoded = QByteArray::fromBase64(stored.value->toLatin1());
        // A decoded key of any other length is ignored, and m_key stays empty so that the block
        // below makes a new one.
        if (decoded.size() == kKeySize)
            m_key = decoded;
        else
            qWarning().noquote() << "⚠️ Chiffrement: clé illisible dans le stockage sécurisé, nouvelle clé";
    }
    QString encodedFresh;
    // A new key is made only when the store has answered. After a failed read a good key may still
    // be there, and writing would overwrite it; m_key then stays empty and the next call tries
    // again.
    if (stored.ok && !m_key) {
        QByteArray fresh(kKeySize, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeySize) == 1) {
            m_key = fresh;
            encodedFresh = QString::fromLatin1(fresh.toBase64());
        }
    }
    // When the store refuses the new key, it lives in memory for this run
    // only: values protected now cannot be read after a restart.
    if (!encodedFresh.isEmpty())
        co_await store->write(m_keyName, encodedFresh, kStoreTimeout);
    if (!stored.ok)
        qWarning().noquote() << "⚠️ Chiffrement: stockage sécurisé indisponible";
    // Cleared before the signal, so that a waiter resumed by it finds the load finished. The write
    // above has ended by then; calls made during it already get m_key at once.
    m_loading = false;
    emit keyLoaded();
    std::optional<QByteArray> copy = m_key;
    co_return copy;
}

bool CredentialCipher::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(kPrefix));
}

QString CredentialCipher::protect(const QString &plain, const QByteArray &key)
{
    // Empty text is stored as it is, without prefix, and reveal hands it back unchanged.
    if (plain.isEmpty())
        return plain;
    if (key.size() != kKeySize)
        throw std::runtime_error("credential cipher: bad key");
    const QByteArray input = plain.toUtf8();
    // A fresh nonce for each value: GCM breaks down if a nonce is used twice with the same key. It
    // also makes equal texts encrypt differently.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        throw std::runtime_error("credential cipher: no random bytes");
    QByteArray out(input.size() + kTagSize, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    CipherContext c;
    int length = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given, as the length must be known before the nonce is read.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &length, bytes(input),
                          int(input.size())) != 1)
        throw std::runtime_error("credential cipher: encryption failed");
    total = length;
    // The tag exists only once the final step has run, so it is fetched after it.
    if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        throw std::runtime_error("credential cipher: encryption failed");
    total += length;
    out.truncate(total);
    // reveal cuts the value apart by these positions. A text of 5 bytes gives 12 + 5 + 16 = 33
    // bytes, which is 44 Base64 characters after the prefix.
    return QString::fromLatin1(kPrefix) + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> CredentialCipher::reveal(const QString &stored, const QByteArray &key)
{
    // Text without the prefix comes back unchanged, whatever the key, so plain and protected
    // values can stand side by side in a column.
    if (!isProtected(stored))
        return stored;
    if (key.size() != kKeySize)
        return std::nullopt;
    const QByteArray data = QByteArray::fromBase64(stored.mid(int(qstrlen(kPrefix))).toLatin1());
    // 28 bytes are the least that can hold a nonce and a tag; anything shorter is not cut apart.
    if (data.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray nonce = data.left(kNonceSize);
    QByteArray tag = data.right(kTagSize);
    const QByteArray cipherText = data.mid(kNonceSize, data.size() - kNonceSize - kTagSize);
    QByteArray out(cipherText.size() + kTagSize, Qt::Uninitialized);
    CipherContext c;
    int length = 0;
    int total = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &length, bytes(cipherText),
                          int(cipherText.size())) != 1)
        return std::nullopt;
    total = length;
    // The tag must be set before the final step, which checks it. With a wrong key or altered data
    // that step fails, and the bytes already in `out` are dropped: they count as the text only
    // after this check.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &length) != 1)
        return std::nullopt;
    total += length;
    out.truncate(total);
    return QString::fromUtf8(out);
}

} // namespace app
