#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <optional>


namespace app {

using HeaderMap = QHash<QByteArray, QByteArray>;

// Images fetched over HTTP and kept in memory under a key, under the rule of
// BackendOrigin: only HTTPS addresses or the back end's origin are fetched,
// and credentials ("Authorization", "Cookie") go only to that origin, so a
// photo address that points elsewhere never receives the session's token.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache &instance();

    // The back end whose origin may receive credentials; empty: the
    // session's, else the build's.
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }
    QString baseUrl() const;

    // BackendOrigin::mayCarryCredentials.
    static bool mayCarryCredentials(const QUrl &url, const QUrl &baseUrl);
    // `headers` without the credentials when they may not go to `url`.
    static HeaderMap headersFor(const QUrl &url, const HeaderMap &headers, const QUrl &baseUrl);

    std::optional<QImage> cached(const QString &key) const;
    void clear();
    // A GET with the headers (no request for an address the rule refuses);
    // status 200 and a body that decodes give the image (also kept under
    // `cacheKey` when given). Any failure: none.
    QCoro::Task<std::optional<QImage>> fetch(QUrl url, HeaderMap headers, QString cacheKey = {},
                                            int timeoutMs = 15000);

private:
    NetworkImageCache();
    QString m_baseUrl;
    mutable QCache<QString, QImage> m_images{64 * 1024 * 1024};
};

} // namespace app
