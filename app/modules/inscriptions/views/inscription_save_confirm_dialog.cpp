/*
 * Asks a yes or no question on top of a window and hands the answer to a callback or to a waiting
 * coroutine. Opening picks the window, creates an overlay, puts the dialog inside it and installs
 * a placement function that sizes the dialog from the overlay's size. The buttons do not call the
 * caller: they close the overlay with true or false, and its closed signal carries the value on,
 * so other ways of closing take the same path. The coroutine wraps the same opening call and waits
 * for that same signal.
 */
#include "app/modules/inscriptions/views/inscription_save_confirm_dialog.h"

#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

bool InscriptionSaveConfirmDialog::isFamilyMode(const Students &students)
{
    // Either source is enough: a count of 3 without names is a family, and so is a list of two
    // names without a count. A missing count reads as 0.
    return students.studentCount.value_or(0) >= 2 || (students.studentNames && students.studentNames->size() >= 2);
}

// Everything is built once from the arguments and nothing is refreshed later. The overlay becomes
// the Qt parent, so it owns the dialog, and both buttons act through it.
InscriptionSaveConfirmDialog::InscriptionSaveConfirmDialog(const QColor &accentColor, std::optional<double> total,
                                                           const Students &students, WindowOverlay *overlay)
    : QFrame(overlay)
    , m_overlay(overlay)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(accentColor);
    const bool family = isFamilyMode(students);
    setObjectName(QStringLiteral("inscription_save_confirm_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inscription_save_confirm_dialog{background:%1;border-radius:16px;}"
                                 "QLabel{background:transparent;color:%2;}")
                      .arg(InscriptionPanelStyle::css(tokens.surface), InscriptionPanelStyle::css(tokens.textPrimary)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(14);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    titleRow->addWidget(InscriptionPanelStyle::icon(QStringLiteral("info"), accent, 24, this));
    auto *title = InscriptionPanelStyle::text(t("inscription_save_confirm_title"), this,
                                              QStringLiteral("save_confirm_title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("save_confirm_scroll"));
    // The content follows the viewport's width. With the horizontal bar switched off, long names
    // then wrap instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("save_confirm_content"));
    content->setStyleSheet(QStringLiteral("#save_confirm_content{background:transparent;}"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);

    const QString message
        = family ? AppTranslations::trParams(QStringLiteral("inscription_save_confirm_message_multiple"),
                                             {{QStringLiteral("count"), QString::number(students.studentCount.value_or(0))}})
                 : t("inscription_save_confirm_message");
    auto *messageLabel = InscriptionPanelStyle::text(message, content, QStringLiteral("save_confirm_message"));
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("font-size:14px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    body->addWidget(messageLabel);

    // The single name and the list exclude each other: a family does not show studentName even
    // when it is given. A name made of spaces counts as none.
    if (!family && students.studentName && !students.studentName->trimmed().isEmpty()) {
        auto *name = InscriptionPanelStyle::text(
            AppTranslations::trParams(QStringLiteral("inscription_save_confirm_eleve"),
                                      {{QStringLiteral("name"), students.studentName->trimmed()}}),
            content, QStringLiteral("save_confirm_eleve"));
        name->setWordWrap(true);
        name->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
        body->addWidget(name);
    }
    // A family known only by its count gets neither heading nor rows.
    if (family && students.studentNames && !students.studentNames->isEmpty()) {
        auto *heading = InscriptionPanelStyle::text(t("inscription_confirm_students"), content,
                                                    QStringLiteral("save_confirm_students"));
        heading->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
        body->addWidget(heading);
        for (const QString &student : *students.studentNames) {
            auto *line = new QHBoxLayout();
            line->setSpacing(6);
            line->addWidget(InscriptionPanelStyle::icon(QStringLiteral("user"), tokens.textSecondary, 16, content));
            auto *nameLabel = InscriptionPanelStyle::text(student, content, QStringLiteral("save_confirm_student_name"));
            nameLabel->setWordWrap(true);
            line->addWidget(nameLabel, 1);
            body->addLayout(line);
        }
    }
    // Without a total above 0, m_totalBox stays null, and that is what totalBox() returns.
    if (total && *total > 0) {
        m_totalBox = new QFrame(content);
        m_totalBox->setObjectName(QStringLiteral("save_confirm_total_box"));
        m_totalBox->setStyleSheet(QStringLiteral("#save_confirm_total_box{background:%1;border:1px solid %2;border-radius:10px;}")
                                      .arg(InscriptionPanelStyle::tint(accent, 0.08), InscriptionPanelStyle::tint(accent, 0.20)));
        auto *boxLayout = new QVBoxLayout(m_totalBox);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        auto *amount = InscriptionPanelStyle::text(
            AppTranslations::trParams(QStringLiteral("inscription_save_confirm_total"),
                                      {{QStringLiteral("total"), InscriptionAmountFormats::confirmDialogGnf(*total)}}),
            m_totalBox, QStringLiteral("save_confirm_total"));
        amount->setWordWrap(true);
        amount->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;color:%1;").arg(InscriptionPanelStyle::css(accent)));
        boxLayout->addWidget(amount);
        body->addWidget(m_totalBox);
    }
    body->addStretch(1);
    scroll->setWidget(content);
    // The stretch gives the scroll area the height left over, so a long list scrolls while the
    // title and the buttons stay in view.
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(t("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("save_confirm_cancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:%1;padding:10px 16px;"
                                           "font-weight:600;}")
                                .arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(t("common_confirm"), this);
    m_confirm->setObjectName(QStringLiteral("save_confirm_confirm"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setIcon(AppIcons::icon(QStringLiteral("check"), tokens.onPrimary, 16));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                            "padding:10px 18px;font-weight:600;}")
                                 .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::css(tokens.onPrimary)));
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    // The answer travels as the overlay's close value; the dialog stores no result of its own.
    connect(m_confirm, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(false); });
}

InscriptionSaveConfirmDialog *InscriptionSaveConfirmDialog::open(const QColor &accentColor, std::optional<double> total,
                                                                 const Students &students,
                                                                 std::function<void(bool)> done, QWidget *host)
{
    // The host only leads to its top-level window, which the overlay is then opened on.
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window) {
        if (done)
            done(false);
        return nullptr;
    }
    // A tap outside does not close it.
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Dialog, ThemeTokens::current().barrier, false);
    overlay->setObjectName(QStringLiteral("inscription_save_confirm_overlay"));
    auto *dialog = new InscriptionSaveConfirmDialog(accentColor, total, students, overlay);
    // The dialog is captured as a plain pointer, which holds because the overlay owns both the
    // dialog and this function.
    overlay->setPlacement([dialog](const QSize &size) {
        const int margin = 24;
        // At most 460 px, else the window less 24 px on each side: 400 gives 352, and 30 gives 0
        // instead of a negative width.
        const int width = std::min(460, std::max(0, size.width() - 2 * margin));
        // The scrolling content asks for its whole height while it fits.
        auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("save_confirm_scroll"));
        // 48 is the column's left and right margins of 24 each, so this is the width at which the
        // labels wrap. It has to follow those margins if they change.
        const int contentWidth = std::max(0, width - 48);
        QWidget *content = scroll->widget();
        // Wrapped labels need more height as they get narrower, so the height is asked for at the
        // real width; a plain size hint would ignore it.
        const int contentHeight = content->layout()->hasHeightForWidth()
                                      ? content->layout()->totalHeightForWidth(contentWidth)
                                      : content->sizeHint().height();
        // This minimum makes the scroll area ask for its content's height, up to a cap that leaves
        // 140 px for the rest of the dialog. In a window 600 px high the cap is 600 - 48 - 140 =
        // 412: content of 300 shows whole, content of 900 scrolls.
        scroll->setMinimumHeight(std::max(0, std::min(contentHeight, size.height() - 2 * margin - 140)));
        // Brings the new minimum into the layout at once, so the height asked for next already
        // counts it.
        dialog->layout()->activate();
        const int wanted = dialog->layout()->hasHeightForWidth() ? dialog->layout()->totalHeightForWidth(width)
                                                                 : dialog->sizeHint().height();
        // The window's bound is applied last and wins over the minimum hint, so a low window
        // squeezes the dialog rather than letting it overflow.
        const int height = std::min(std::max(wanted, dialog->minimumSizeHint().height()), size.height() - 2 * margin);
        dialog->setGeometry((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    });
    // Every way out answers once: confirm true, anything else false.
    QObject::connect(overlay, &WindowOverlay::closed, overlay, [done](const QVariant &value) {
        if (done)
            done(value.typeId() == QMetaType::Bool && value.toBool());
    });
    overlay->show();
    dialog->show();
    dialog->m_confirm->setFocus();
    return dialog;
}

// The arguments are taken by value because the coroutine can outlive the caller's expression, and
// references could dangle across the wait.
QCoro::Task<bool> showInscriptionSaveConfirmDialog(QColor accentColor, std::optional<double> total,
                                                   InscriptionSaveConfirmDialog::Students students, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        co_return false;
    // With a null callback the handler connected in open() does nothing, and the answer is read
    // from the signal instead. Nothing is awaited between opening and waiting, so the event loop
    // cannot deliver a click in between.
    InscriptionSaveConfirmDialog *dialog
        = InscriptionSaveConfirmDialog::open(accentColor, total, students, nullptr, host);
    if (!dialog)
        co_return false;
    const QVariant value = co_await qCoro(dialog->overlay(), &WindowOverlay::closed);
    co_return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace app
