/*
 * Shows a column of action buttons on a window overlay and reports which one was pressed. create
 * builds the overlay and the sheet, and the overlay calls place with the window's size. Every way
 * out the sheet offers goes through the overlay's closeWith, with an index or -1, and open and
 * choose both listen to its closed signal to deliver the answer. openChoices sits on top of open
 * and turns the index back into a function to run.
 */
#include "app/widgets/action_sheet.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

ActionSheet::ActionSheet(const Options &options, WindowOverlay *overlay)
    : BottomSheetFrame(overlay)
    , m_overlay(overlay)
    , m_cancel(new QPushButton(options.cancelLabel.isEmpty() ? t("common_cancel") : options.cancelLabel, this))
{
    setObjectName(QStringLiteral("action_sheet"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.md, space.lg, space.md, space.md);
    column->setSpacing(space.xs);
    if (!options.title.isEmpty()) {
        auto *title = new QLabel(options.title, this);
        title->setObjectName(QStringLiteral("action_sheet_title"));
        title->setWordWrap(true);
        title->setContentsMargins(space.sm, 0, space.sm, space.sm);
        column->addWidget(title);
    }
    // The position in `options.actions` is the answer, so the index is captured by value for each
    // button and buttons must keep the order of the list.
    for (int i = 0; i < options.actions.size(); ++i) {
        const Action &action = options.actions.at(i);
        auto *button = new QPushButton(action.label, this);
        button->setObjectName(QStringLiteral("action_sheet_action"));
        // The style sheet matches this property to colour the label; the icon's colour is chosen
        // separately below.
        button->setProperty("destructive", action.destructive);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(48);
        if (!action.iconName.isEmpty()) {
            AppIcons::setButtonIcon(button, action.iconName,
                                    action.destructive ? QStringLiteral("error") : QStringLiteral("textLabel"), 20);
        }
        connect(button, &QPushButton::clicked, this, [this, i]() { m_overlay->closeWith(i); });
        column->addWidget(button);
        m_buttons << button;
    }
    m_cancel->setObjectName(QStringLiteral("action_sheet_cancel"));
    m_cancel->setMinimumHeight(44);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, [this]() { m_overlay->closeWith(-1); });
    column->addSpacing(space.xs);
    // Created first in the initialiser list but added last, so it sits under the actions.
    column->addWidget(m_cancel);
    // A dismissal from the frame counts as a cancel and gives the same -1.
    connect(this, &BottomSheetFrame::dismissed, this, [this]() { m_overlay->closeWith(-1); });
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void ActionSheet::place(const QSize &window)
{
    const bool docked = ResponsiveLayout::isMobile(window.width());
    // Only the corners depend on m_docked, so the style is rebuilt when the form changes and not
    // at each new size.
    if (docked != m_docked) {
        m_docked = docked;
        applyStyle();
    }
    const int margin = ThemeTokens::current().spacing.xl;
    // A card is at most 420 wide and keeps a margin on each side: with a margin of 24, a window of
    // 800 gives 420, placed at x = 190.
    const int width = docked ? window.width() : std::min(420, window.width() - 2 * margin);
    const int natural = sizeHint().height();
    // A docked sheet leaves one margin free at the top, a card one above and one below. With a
    // margin of 24 and a window 700 high, a long list is cut to 676 or 652.
    const int height = std::min(natural, window.height() - (docked ? margin : 2 * margin));
    if (docked)
        setGeometry(0, window.height() - height, width, height);
    else
        setGeometry((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

// Without a host the overlay's default one is used. Null means there was no window to show on, and
// callers must turn that into an answer themselves.
ActionSheet *ActionSheet::create(const Options &options, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("action_sheet_overlay"));
    auto *sheet = new ActionSheet(options, overlay);
    overlay->setPlacement([sheet](const QSize &size) { sheet->place(size); });
    overlay->show();
    sheet->show();
    // The first action takes the focus so the keyboard works at once; with no actions the focus is
    // left alone.
    if (!sheet->m_buttons.isEmpty())
        sheet->m_buttons.first()->setFocus();
    return sheet;
}

ActionSheet *ActionSheet::open(const Options &options, std::function<void(int)> done, QWidget *host)
{
    ActionSheet *sheet = create(options, host);
    if (!sheet) {
        // `done` still gets its -1 here, but before open returns, so a caller must not count on
        // holding the sheet pointer by then.
        if (done)
            done(-1);
        return nullptr;
    }
    // Connected after the sheet is shown, which is early enough: no event loop runs in between, so
    // no click can have been handled yet.
    QObject::connect(sheet->m_overlay, &WindowOverlay::closed, sheet->m_overlay, [done](const QVariant &value) {
        // An invalid value means the overlay closed without an answer; toInt() alone would give 0,
        // the first action.
        if (done)
            done(value.isValid() ? value.toInt() : -1);
    });
    return sheet;
}

ActionSheet *ActionSheet::openChoices(const QString &title, const QString &cancelLabel, QList<Choice> choices,
                                      QWidget *host)
{
    if (choices.isEmpty())
        return nullptr;
    Options options;
    options.title = title;
    options.cancelLabel = cancelLabel;
    QList<std::function<void()>> runs;
    for (Choice &choice : choices) {
        options.actions << choice.action;
        // `runs` is filled in step with the actions, so the index that comes back selects the
        // matching function.
        runs << std::move(choice.run);
    }
    return open(options, [runs](int chosen) {
        // Covers a close without a choice (-1) and a choice that carries no function; calling an
        // empty one would throw.
        if (chosen >= 0 && chosen < runs.size() && runs[chosen])
            runs[chosen]();
    }, host);
}

// `options` is taken by value so the coroutine owns its copy. `host` is used only before the wait.
QCoro::Task<int> ActionSheet::choose(Options options, QWidget *host)
{
    ActionSheet *sheet = create(options, host);
    if (!sheet)
        co_return -1;
    const QVariant value = co_await qCoro(sheet->m_overlay, &WindowOverlay::closed);
    co_return value.isValid() ? value.toInt() : -1;
}

void ActionSheet::applyStyle()
{
    // A docked sheet touches the bottom edge of the window, so only its top corners are rounded.
    const QString corners = m_docked
        ? QStringLiteral("border-top-left-radius:{radius.xl};border-top-right-radius:{radius.xl};")
        : QStringLiteral("border-radius:{radius.xl};");
    // The hover and focus rule changes the background alone, so a destructive action keeps its
    // error colour while highlighted. The selectors rely on the object names set in the
    // constructor; renaming one there drops its style.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#action_sheet"), QStringLiteral("background:{surface};") + corners)
            .rule(QStringLiteral("#action_sheet_title"),
                  QStringLiteral("color:{textSecondary};font-size:{type.small};font-weight:600;"))
            .rule(QStringLiteral("#action_sheet_action"),
                  QStringLiteral("text-align:left;padding:0 {space.md};background:transparent;border:none;"
                                 "border-radius:{radius.md};color:{textPrimary};font-size:{type.bodyLarge};"))
            .rule(QStringLiteral("#action_sheet_action[destructive=\"true\"]"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#action_sheet_action:hover, #action_sheet_action:focus"),
                  QStringLiteral("background:{surfaceMuted};"))
            .rule(QStringLiteral("#action_sheet_cancel"),
                  QStringLiteral("background:{surfaceMuted};border:none;border-radius:{radius.md};"
                                 "color:{textMuted};font-weight:600;"))
            .build());
}

} // namespace app
