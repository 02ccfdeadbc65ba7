/*
 * Builds the whole page once in the constructor and from then on only adjusts it in refresh(),
 * which runs on each stateChanged signal. Two stacks are nested: the outer one switches between
 * the loading ring and the scrolled content, the inner one between the three tabs. Presses on the
 * tab chips go to the controller, and the page changes when refresh() reads the state back. The
 * same refresh() also updates the configuration and payment tabs, which share this controller.
 */
#include "app/modules/djomy/views/djomy_integration_view.h"

#include "app/core/constants/djomy_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/modules/djomy/views/djomy_config_tab.h"
#include "app/modules/djomy/views/djomy_history_tab.h"
#include "app/modules/djomy/views/djomy_payment_tab.h"
#include "app/modules/djomy/widgets/djomy_widgets.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

DjomyIntegrationView::DjomyIntegrationView(DjomyIntegrationController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("djomyIntegrationView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Pages are chosen by number in refresh(): the loading page must be added first to be 0 and
    // the scroll area second to be 1.
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *loading = new QWidget(m_pages);
    loading->setObjectName(QStringLiteral("djomyLoading"));
    auto *ringLayout = new QVBoxLayout(loading);
    auto *ring = new QProgressBar(loading);
    // An equal minimum and maximum of 0 puts the bar in its busy mode, moving without showing a
    // percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(160);
    ringLayout->addStretch(1);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    ringLayout->addStretch(1);
    m_pages->addWidget(loading);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("djomyContent"));
    // The content follows the width of the viewport. With the horizontal bar switched off below,
    // anything that cannot shrink to that width is cut, so new children need to wrap or give way.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QFrame(content);
    header->setObjectName(QStringLiteral("djomyHeader"));
    // The gradient is tied to the header's object name, since a plain QFrame rule would paint it
    // again behind each label, QLabel being a QFrame. The second rule makes the labels white and
    // lets the gradient show through.
    header->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#djomyHeader{border-radius:16px; background:qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 {primary}, stop:1 {primaryMuted});} QLabel{color:white; background:transparent;}")));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 20, 20, 20);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(header);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("wallet"), Qt::white, 28));
    auto *title = DjomyWidgets::plainLabel(t("djomy_header"), header);
    title->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    title->setWordWrap(true);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    headerLayout->addLayout(titleRow);
    auto *subtitle = DjomyWidgets::plainLabel(t("djomy_subtitle"), header);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("font-size:14px;"));
    headerLayout->addWidget(subtitle);
    column->addWidget(header);

    // alert() gives back the frame and, through the last argument, the label inside it. Both are
    // kept: refresh() hides the frame when the text is empty and writes the text to the label.
    m_error = DjomyWidgets::alert(QStringLiteral("alert-circle"), DjomyPalette::errorFill(), DjomyPalette::errorText(), &m_errorText);
    m_error->setObjectName(QStringLiteral("djomyErrorAlert"));
    m_errorText->setObjectName(QStringLiteral("djomyErrorText"));
    column->addWidget(m_error);
    m_success = DjomyWidgets::alert(QStringLiteral("check"), DjomyPalette::successFill(), DjomyPalette::successText(), &m_successText);
    m_success->setObjectName(QStringLiteral("djomySuccessAlert"));
    m_successText->setObjectName(QStringLiteral("djomySuccessText"));
    column->addWidget(m_success);

    auto *tabBar = new QHBoxLayout;
    tabBar->setSpacing(8);
    // The position in these arrays is the number given to selectTab(), so it has to match the
    // order in which the pages are added to m_tabs below.
    const char *tabKeys[] = {"djomy_tab_config", "djomy_tab_payment", "djomy_tab_history"};
    const char *tabIcons[] = {"settings", "wallet", "list"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(t(tabKeys[i]), content);
        chip->setObjectName(QStringLiteral("djomyTabChip%1").arg(i));
        chip->setCheckable(true);
        // The icon is drawn in another colour when the chip is selected, so its name stays on the
        // chip for refresh() to use again.
        chip->setProperty("djomyIcon", QString::fromLatin1(tabIcons[i]));
        // With the text width ignored and an equal stretch, the three chips share the row evenly,
        // however long a translated name is.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(chip, &QPushButton::clicked, this, [this, i]() { m_controller.selectTab(i); });
        tabBar->addWidget(chip, 1);
        m_tabChips << chip;
    }
    column->addLayout(tabBar);

    m_tabs = new QStackedWidget(content);
    m_config = new DjomyConfigTab(m_controller, m_tabs);
    m_payment = new DjomyPaymentTab(m_controller, m_tabs);
    m_history = new DjomyHistoryTab(m_controller, m_tabs);
    m_tabs->addWidget(m_config);
    m_tabs->addWidget(m_payment);
    m_tabs->addWidget(m_history);
    column->addWidget(m_tabs);
    column->addStretch(1);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);

    connect(&m_controller, &DjomyIntegrationController::stateChanged, this, &DjomyIntegrationView::refresh);
    // This comes last because refresh() uses the messages, the chips and the tabs without testing
    // the pointers for null.
    refresh();
}

void DjomyIntegrationView::refresh()
{
    // The ring shows only while loading with no accounts at hand. A later reload with accounts
    // present leaves the content on screen.
    const bool ring = m_controller.isLoading() && m_controller.djomyApis().isEmpty();
    m_pages->setCurrentIndex(ring ? 0 : 1);
    const QString error = m_controller.errorMessage();
    const QString success = m_controller.successMessage();
    m_error->setVisible(!error.isEmpty());
    m_errorText->setText(error);
    m_success->setVisible(!success.isEmpty());
    m_successText->setText(success);
    const int selected = m_controller.selectedTab();
    // Any number other than 0 or 2 leads to the payment page. With 1, chip 1 is lit and page 1
    // shown; with 3, page 1 is shown but no chip is lit, because the chips compare with the
    // unchanged number.
    const int shown = selected == 0 || selected == 2 ? selected : 1;
    for (int i = 0; i < m_tabChips.size(); ++i) {
        QPushButton *chip = m_tabChips[i];
        const bool on = i == selected;
        chip->setChecked(on);
        chip->setStyleSheet(StyleSheetBuilder::themed(
            on ? QStringLiteral("QPushButton{background:{primaryContainer}; color:{primary}; border:1.5px solid {primary};"
                                " border-radius:10px; padding:10px 6px; font-size:13px; font-weight:700;}")
               : QStringLiteral("QPushButton{background:{surfaceMuted}; color:{textSecondary}; border:1px solid {border};"
                                " border-radius:10px; padding:10px 6px; font-size:13px; font-weight:500;}")));
        AppIcons::setButtonIcon(chip, chip->property("djomyIcon").toString(),
                                on ? QStringLiteral("primary") : QStringLiteral("textSecondary"), 18);
    }
    // A stacked widget asks for the size of its largest page, hidden ones included, unless their
    // policy is Ignored. Without the loop below a short tab would scroll as far as the longest
    // one.
    m_tabs->setCurrentIndex(shown);
    // Only the shown tab takes room.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setSizePolicy(i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The history tab is not called here because it rebuilds itself on paymentsChanged.
    m_config->refresh();
    m_payment->refresh();
}

} // namespace app
