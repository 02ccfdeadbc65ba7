#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace app {

// A student photo from the authenticated address, through the network
// image cache; the placeholder while loading, the error builder's widget
// when it fails ("missing_auth_token" without a session token).
class AuthCachedElevePhoto : public QWidget {
    Q_OBJECT
public:
    using ErrorBuilder = std::function<QWidget *(const QString &url, const QString &error)>;

    AuthCachedElevePhoto(QString imageUrl, QSize size, std::function<QWidget *()> placeholder, ErrorBuilder errorBuilder,
                         QString cacheKey, QWidget *parent = nullptr);

    void setSource(const QString &imageUrl, const QString &cacheKey);
    enum class State { WaitingHeaders, Loading, Shown, Failed };
    State state() const { return m_state; }
    QString lastError() const { return m_error; }
    QImage image() const { return m_image; }
    QSize sizeHint() const override { return m_size; }

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    void showChild(QWidget *child);

    QString m_url;
    QString m_cacheKey;
    QSize m_size;
    std::function<QWidget *()> m_placeholder;
    ErrorBuilder m_errorBuilder;
    State m_state = State::WaitingHeaders;
    QString m_error;
    QImage m_image;
    QWidget *m_child = nullptr;
    quint64 m_generation = 0;
};

} // namespace app
