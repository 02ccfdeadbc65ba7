/*
 * Turns typing into spaced-out search signals. User edits restart a single-shot timer, and its
 * timeout, Enter and the clear button all lead to report, which emits only if the trimmed text
 * differs from the last one reported. Text set from code goes around this path: setQuery records
 * it as already reported. The timer and m_reported are the shared state, so a path that bypasses
 * the delay also stops the timer.
 */
#include "app/widgets/debounced_search_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace app {

DebouncedSearchField::DebouncedSearchField(int delayMs, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_clear(new QToolButton(this))
    , m_timer(new QTimer(this))
    , m_delayMs(delayMs)
{
    setObjectName(QStringLiteral("search_field"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_edit->setObjectName(QStringLiteral("search_field_input"));
    m_edit->setPlaceholderText(t("common_search"));
    m_clear->setObjectName(QStringLiteral("search_field_clear"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(t("common_clear"));
    m_clear->hide();
    AppIcons::setButtonIcon(m_clear, QStringLiteral("close"), QStringLiteral("textMuted"), 16);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ThemeTokens::current().spacing.md, 0, ThemeTokens::current().spacing.xs, 0);
    row->setSpacing(ThemeTokens::current().spacing.sm);
    row->addWidget(AppIcons::label(QStringLiteral("search"), QStringLiteral("textMuted"), 18, this));
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    setMinimumHeight(44);

    m_timer->setSingleShot(true);
    m_timer->setInterval(m_delayMs);
    connect(m_timer, &QTimer::timeout, this, &DebouncedSearchField::report);
    // textEdited fires for user edits only, not for setText or clear, so changes made from code
    // never start the timer.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        // Starting a running timer restarts it: with a delay of 350 ms, keys at 0, 200 and 400 ms
        // give one timeout at about 750 ms.
        m_timer->start();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this]() {
        m_timer->stop();
        report();
    });
    connect(m_clear, &QToolButton::clicked, this, [this]() {
        // As clear does not emit textEdited, the button, the timer and the report are handled here
        // by hand.
        m_edit->clear();
        m_clear->hide();
        m_timer->stop();
        report();
    });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void DebouncedSearchField::setDelay(int delayMs)
{
    m_delayMs = delayMs;
    // If a countdown is running, Qt starts it over with the new interval.
    m_timer->setInterval(delayMs);
}

void DebouncedSearchField::setPlaceholderText(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

QString DebouncedSearchField::query() const
{
    return m_edit->text().trimmed();
}

void DebouncedSearchField::setQuery(const QString &text)
{
    // Stops a pending report, so that text typed earlier does not trigger a signal for the value
    // set here.
    m_timer->stop();
    m_edit->setText(text);
    m_clear->setVisible(!text.isEmpty());
    // Takes the trimmed form, the same one report compares, so pressing Enter on the restored text
    // emits nothing.
    m_reported = query();
}

bool DebouncedSearchField::isPending() const
{
    return m_timer->isActive();
}

void DebouncedSearchField::report()
{
    const QString text = query();
    // Adding a trailing space, or typing a letter and deleting it within the delay, leaves the
    // query unchanged and ends here.
    if (text == m_reported)
        return;
    m_reported = text;
    Q_EMIT searchChanged(text);
}

void DebouncedSearchField::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#search_field"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#search_field_input"),
                  QStringLiteral("background:transparent;border:none;padding:0;color:{textPrimary};"
                                 "font-size:{type.body};"))
            .build());
}

} // namespace app
