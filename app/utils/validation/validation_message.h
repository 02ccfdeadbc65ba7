#pragma once

#include <QMap>
#include <QString>

namespace app {

// What a field shows when it is wrong: a translation key with its "@name"
// parameters, turned into text when shown (so a change of language shows
// it anew), or a text as the back end wrote it.
struct ValidationMessage {
    QString key;
    QMap<QString, QString> params;
    QString literal; // a server text; used when `key` is empty

    static ValidationMessage fromKey(const QString &key, const QMap<QString, QString> &params = {});
    static ValidationMessage fromText(const QString &text);

    QString text() const;

    friend bool operator==(const ValidationMessage &, const ValidationMessage &) = default;
};

} // namespace app
