/*
 * Lists the controller's payments as framed rows, each with an icon, a title, the amount and
 * method, a status badge and a details button. The rows hold no state of their own: rebuild()
 * throws them away and makes them again from payments(), once at construction and then on each
 * paymentsChanged signal. A press on a row's button goes the other way, handing that row's entry
 * back to the controller and starting a status check on it.
 */
#include "app/modules/djomy/views/djomy_history_tab.h"

#include "app/core/constants/djomy_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/modules/djomy/utils/djomy_presentation.h"
#include "app/modules/djomy/widgets/djomy_widgets.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// A key that is absent gives an invalid QVariant, while a key stored with a null gives a valid but
// null one, so both tests are needed. An empty, non-null string still counts as present.
bool djomyHistoryHas(const QVariantMap &entry, const QString &key)
{
    const QVariant v = entry.value(key);
    return v.isValid() && !v.isNull();
}

} // namespace

DjomyHistoryTab::DjomyHistoryTab(DjomyIntegrationController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("djomyHistoryTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *body = nullptr;
    QFrame *card = DjomyWidgets::card(QStringLiteral("list"), t("djomy_history_title"), &body);
    // The rows get a holder and a layout of their own, so rebuild() can clear m_entries without
    // touching the card body around it.
    auto *holder = new QWidget(card);
    m_entries = new QVBoxLayout(holder);
    m_entries->setContentsMargins(0, 0, 0, 0);
    m_entries->setSpacing(8);
    body->addWidget(holder);
    layout->addWidget(card);
    layout->addStretch(1);
    // The signal tells of later changes only, so the direct call below shows what the controller
    // already holds.
    connect(&m_controller, &DjomyIntegrationController::paymentsChanged, this, &DjomyHistoryTab::rebuild);
    rebuild();
}

void DjomyHistoryTab::rebuild()
{
    // Old rows go first, since the code below only appends and would otherwise show each payment
    // twice after a second signal.
    DjomyWidgets::clearLayout(m_entries);
    const QList<QVariantMap> &payments = m_controller.payments();
    if (payments.isEmpty()) {
        auto *empty = DjomyWidgets::plainLabel(t("djomy_history_empty"));
        empty->setObjectName(QStringLiteral("djomyHistoryEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 32, 0, 32);
        empty->setStyleSheet(QStringLiteral("color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
        m_entries->addWidget(empty);
        return;
    }
    for (const QVariantMap &entry : payments) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("djomyHistoryEntry"));
        // The rule names the row's object name because QLabel derives from QFrame: a bare QFrame
        // rule would draw the border round the labels inside too.
        row->setStyleSheet(QStringLiteral("QFrame#djomyHistoryEntry{border:1px solid %1; border-radius:10px;}")
                               .arg(StyleSheetBuilder::css(DjomyPalette::boxBorder())));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 4, 12, 4);
        // Upper case makes "failed" and "FAILED" pick the same icon, colour and badge. A missing
        // status becomes an empty string.
        const QString status = entry.value(QStringLiteral("status")).toString().toUpper();
        auto *icon = new QLabel(row);
        icon->setPixmap(AppIcons::pixmap(DjomyPresentation::statusIcon(status), DjomyPresentation::statusColor(status), 20));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The merchant's reference wins, then the transaction id. An entry with neither keeps the
        // dash, so the row still has a heading.
        QString title = QStringLiteral("-");
        if (djomyHistoryHas(entry, QStringLiteral("merchant_payment_reference")))
            title = entry.value(QStringLiteral("merchant_payment_reference")).toString();
        else if (djomyHistoryHas(entry, QStringLiteral("transaction_id")))
            title = entry.value(QStringLiteral("transaction_id")).toString();
        auto *heading = DjomyWidgets::plainLabel(title, row);
        heading->setObjectName(QStringLiteral("djomyHistoryTitle"));
        heading->setStyleSheet(QStringLiteral("font-size:14px; font-weight:600;"));
        texts->addWidget(heading);
        const QString method = djomyHistoryHas(entry, QStringLiteral("payment_method"))
                                   ? DjomyPresentation::methodLabel(entry.value(QStringLiteral("payment_method")).toString())
                                   : QStringLiteral("-");
        auto *subtitle = DjomyWidgets::plainLabel(
            DjomyPresentation::formatAmount(entry.value(QStringLiteral("amount"))) + QStringLiteral(" • ") + method, row);
        subtitle->setStyleSheet(QStringLiteral("font-size:12px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
        texts->addWidget(subtitle);
        if (djomyHistoryHas(entry, QStringLiteral("payer_number"))) {
            auto *payer = DjomyWidgets::plainLabel(entry.value(QStringLiteral("payer_number")).toString(), row);
            payer->setStyleSheet(QStringLiteral("font-size:11px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
            texts->addWidget(payer);
        }
        // The stretch gives the texts all spare width, which keeps the badge and the button at the
        // right edge.
        line->addLayout(texts, 1);
        line->addWidget(DjomyWidgets::statusBadge(status, true));
        auto *details = new QPushButton(row);
        details->setObjectName(QStringLiteral("djomyHistoryDetails"));
        details->setFlat(true);
        details->setToolTip(t("djomy_view_details"));
        AppIcons::setButtonIcon(details, QStringLiteral("arrow-right"), QStringLiteral("primary"), 20);
        // The entry is captured by value because the click comes long after this loop, when the
        // list may have changed. refreshPaymentStatus() takes no argument, so the entry must be
        // loaded into the controller before the check is started.
        connect(details, &QPushButton::clicked, this, [this, entry]() {
            m_controller.loadPaymentFromHistory(entry);
            m_controller.run(m_controller.refreshPaymentStatus());
        });
        line->addWidget(details);
        m_entries->addWidget(row);
    }
}

} // namespace app
