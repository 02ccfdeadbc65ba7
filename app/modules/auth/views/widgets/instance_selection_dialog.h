#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace app {

class WindowOverlay;

// The list of establishments whose accounts match the credentials; the
// caller repeats its request with the ids of the entry that comes back.
class InstanceSelectionDialog : public QWidget {
    Q_OBJECT
public:
    InstanceSelectionDialog(const QList<QVariantMap> &candidates, WindowOverlay *overlay, QWidget *parent = nullptr);

    // The chosen entry, untouched; none for an empty list (nothing is shown),
    // a dismissed dialog, or no window to show it in.
    static QCoro::Task<std::optional<QVariantMap>> show(QList<QVariantMap> candidates, QWidget *host = nullptr);

    static std::optional<QString> logoUrlFromPath(const std::optional<QString> &path,
                                                  const QString &baseUrl = QString());
    static QString monogram(const QString &name);
    static QString displayName(const QVariantMap &entry);
    static QString countText(int count);

private:
    QList<QVariantMap> m_candidates;
};

} // namespace app
