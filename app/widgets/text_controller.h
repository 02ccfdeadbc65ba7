#pragma once

#include <QObject>
#include <QString>

namespace app {

// A text owned by a screen and shared with a field: setting it tells the
// listeners at once.
class TextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};

} // namespace app
