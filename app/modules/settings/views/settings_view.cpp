#include "app/modules/settings/views/settings_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/pending_sync/views/pending_sync_content.h"
#include "app/modules/settings/controllers/settings_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QLabel *settingsLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

SettingsView::SettingsView(SettingsController *controller, PendingSyncService *service, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<SettingsController>())
    , m_service(service)
{
    setObjectName(QStringLiteral("settings_view"));
    setFocusPolicy(Qt::StrongFocus);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("settings_page"));
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#settings_page{background:{surfaceMuted};}")));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *title = new QLabel(t("settings_title"), page);
    title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:bold;"));
    column->addWidget(title);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("settings_pending_sync_card"));
    card->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#settings_pending_sync_card{background:white;border:1px solid {border};"
                       "border-radius:16px;}")));
    auto *cl = new QVBoxLayout(card);
    cl->addWidget(settingsLabel(t("settings_pending_sync"), QStringLiteral("font-size:16px;font-weight:bold;"), card));
    cl->addWidget(settingsLabel(t("settings_pending_sync_desc"),
                        StyleSheetBuilder::themed(QStringLiteral("font-size:13px;color:{textMuted};")), card));
    auto *open = new QPushButton(card);
    open->setObjectName(QStringLiteral("settings_pending_sync_open"));
    open->setFlat(true);
    open->setMinimumHeight(56);
    open->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;}"));
    auto *row = new QHBoxLayout(open);
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsLabel(t("settings_pending_sync_open"), QStringLiteral("font-size:14px;font-weight:600;"), open));
    texts->addWidget(settingsLabel(t("settings_pending_sync_open_desc"),
                           StyleSheetBuilder::themed(QStringLiteral("font-size:12px;color:{textMuted};")), open));
    row->addLayout(texts, 1);
    row->addWidget(AppIcons::label(QStringLiteral("chevron-right"), QStringLiteral("textDisabled"), 20, open));
    cl->addWidget(open);
    column->addWidget(card);
    column->addStretch(1);
    m_stack->addWidget(page);

    connect(open, &QPushButton::clicked, m_controller, &SettingsController::openPendingSync);
    connect(m_controller, &SettingsController::showPendingSyncChanged, this, &SettingsView::showState);
    showState();
}

void SettingsView::showState()
{
    if (m_controller->showPendingSync()) {
        if (!m_pending) {
            QPointer<SettingsController> controller(m_controller);
            // Built anew each time it is shown, so it refreshes on show.
            m_pending = new PendingSyncContent(
                [controller]() {
                    if (controller)
                        controller->closePendingSync();
                },
                m_service, m_stack);
            m_stack->addWidget(m_pending);
        }
        m_stack->setCurrentWidget(m_pending);
        return;
    }
    m_stack->setCurrentIndex(0);
    if (m_pending) {
        m_stack->removeWidget(m_pending);
        m_pending->deleteLater();
        m_pending = nullptr;
    }
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    if (m_controller->showPendingSync() && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)) {
        m_controller->closePendingSync();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_controller->showPendingSync() && event->button() == Qt::BackButton) {
        m_controller->closePendingSync();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app
