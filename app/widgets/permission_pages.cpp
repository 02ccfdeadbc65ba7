/*
 * Stacks three widgets whose order of insertion fixes their indexes: 0 for loading, 1 for locked
 * and 2 for content. showFor() picks a page by those numbers and shown() turns the current one
 * back into a word. Reordering the addWidget() calls therefore means changing both methods too.
 */
#include "app/widgets/permission_pages.h"

#include "app/translations/app_translations.h"
#include "app/widgets/state_view.h"

#include <QLabel>

namespace app {

PermissionPages::PermissionPages(const QString &prefix, QWidget *parent)
    : QStackedWidget(parent)
{
    auto *loading = new QLabel(t("common_loading"), this);
    loading->setObjectName(prefix + QStringLiteral("_loading"));
    loading->setAlignment(Qt::AlignCenter);
    addWidget(loading);
    auto *locked = new StateView(StateView::Kind::Locked, t("common_no_permission"), {}, this);
    locked->setObjectName(prefix + QStringLiteral("_locked"));
    addWidget(locked);
    m_content = new QWidget(this);
    m_content->setObjectName(prefix + QStringLiteral("_content"));
    addWidget(m_content);
}

void PermissionPages::showFor(bool rightsRead, bool canView)
{
    // Unread rights win over canView, so showFor(false, true) still gives page 0.
    if (!rightsRead)
        setCurrentIndex(0);
    else if (!canView)
        setCurrentIndex(1);
    else
        setCurrentIndex(2);
}

QString PermissionPages::shown() const
{
    switch (currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("locked");
    default:
        return QStringLiteral("content");
    }
}

} // namespace app
