/*
 * Shows the enrolment list's filters in a bottom sheet and reports the user's choices as signals.
 * The opener creates the sheet with open(), then passes the current filters and option lists to
 * setValues(), which refills the three combo boxes. A user's choice is emitted at once and is not
 * stored here, so the receiver owns the filter state and calls setValues() again when it changes.
 * While the boxes are being refilled, m_filling holds back the choice signals. Closing goes
 * through the overlay, whose closed signal is passed on as the sheet's own.
 */
#include "app/modules/inscriptions/views/inscription_filters_sheet.h"

#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_list_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/filter_sheet_frame.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr double kInscriptionSheetHeightShare = 0.60;
constexpr int kInscriptionSheetMaxWidth = 720;

QComboBox *inscriptionSheetChoice(const QString &name, const QString &icon, QLabel **labelOut, QVBoxLayout *column,
                                  QWidget *parent)
{
    QComboBox *combo =
        FilterSheetFrame::choice(name, name + QStringLiteral("_label"), icon, labelOut, column, parent);
    // The width hint comes from eight characters plus the icon instead of the longest item, so a
    // long class or group name does not widen the sheet.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    return combo;
}

// Turns an item's data into a filter id. The "all" rows carry an empty variant and give no value,
// which the receiver reads as no filter; an item holding 42 gives 42.
std::optional<qint64> inscriptionSheetIdOf(const QVariant &data)
{
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    return data.toLongLong();
}

} // namespace

// Builds the controls in display order, connects them, then fills them with empty values so that
// the class and group boxes start disabled with their loading text until real lists arrive.
InscriptionFiltersSheet::InscriptionFiltersSheet(QWidget *parent)
    : BottomSheetFrame(parent)
{
    setObjectName(QStringLiteral("inscriptions_filters_sheet"));
    FilterSheetFrame frame = FilterSheetFrame::build(
        this, {QStringLiteral("inscriptions"), t("common_filters"), QStringLiteral("Recharger les données"),
               QStringLiteral("Réinitialiser"), QMargins(20, 8, 20, 20), 12, 4, 16});
    m_reload = frame.reload;
    m_reset = frame.reset;
    QVBoxLayout *column = frame.column;
    QWidget *body = frame.body;
    m_cycle = inscriptionSheetChoice(QStringLiteral("inscriptions_sheet_cycle"), QStringLiteral("school"), &m_cycleLabel,
                                     column, body);
    m_cycleLabel->setText(t("inscriptions_cycle"));
    // The order matters: setValues() falls back to the item at index 0 when no cycle matches.
    for (const InscriptionListRules::Choice &choice : InscriptionListRules::cycleChoices())
        m_cycle->addItem(choice.label, choice.value);
    m_classe = inscriptionSheetChoice(QStringLiteral("inscriptions_sheet_classe"), QStringLiteral("layers"),
                                      &m_classeLabel, column, body);
    m_groupe = inscriptionSheetChoice(QStringLiteral("inscriptions_sheet_groupe"), QStringLiteral("users"),
                                      &m_groupeLabel, column, body);
    frame.finish();

    m_apply = new QPushButton(QStringLiteral("Appliquer les filtres"), this);
    m_apply->setObjectName(QStringLiteral("inscriptions_sheet_apply"));
    m_apply->setCursor(Qt::PointingHandCursor);
    m_apply->setMinimumHeight(40);
    // The button goes into the outer layout and not into the body's column with the choices.
    frame.outer->addWidget(m_apply);

    // The activated signal comes from a user's choice and not from setCurrentIndex(), and it also
    // fires when the current item is picked again, so receivers may get the same value twice.
    connect(m_cycle, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        const QVariant data = m_cycle->itemData(index);
        Q_EMIT cycleChosen(data.isValid() && !data.isNull() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    connect(m_classe, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            Q_EMIT classeChosen(inscriptionSheetIdOf(m_classe->itemData(index)));
    });
    connect(m_groupe, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            Q_EMIT groupeChosen(inscriptionSheetIdOf(m_groupe->itemData(index)));
    });
    connect(m_reload, &QToolButton::clicked, this, &InscriptionFiltersSheet::reloadRequested);
    connect(m_reset, &QPushButton::clicked, this, &InscriptionFiltersSheet::resetRequested);
    connect(m_apply, &QPushButton::clicked, this, &InscriptionFiltersSheet::close);
    connect(this, &BottomSheetFrame::dismissed, this, &InscriptionFiltersSheet::close);

    setValues({});
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns null when no overlay can be had for the host, so callers must check before using the
// sheet. The sheet is created as a child of the overlay and is destroyed with it.
InscriptionFiltersSheet *InscriptionFiltersSheet::open(QWidget *host)
{
    WindowOverlay *overlay = FilterSheetFrame::overlayFor(host, QStringLiteral("inscriptions_filters_overlay"));
    if (!overlay)
        return nullptr;
    auto *sheet = new InscriptionFiltersSheet(overlay);
    sheet->m_overlay = overlay;
    // The sheet is the connection's context, so the lambda cannot run once the sheet is gone.
    connect(overlay, &WindowOverlay::closed, sheet, [sheet]() { Q_EMIT sheet->closed(); });
    FilterSheetFrame::show(overlay, sheet, [sheet](const QSize &size) { sheet->place(size); });
    return sheet;
}

void InscriptionFiltersSheet::close()
{
    FilterSheetFrame::close(m_overlay);
}

void InscriptionFiltersSheet::place(const QSize &window)
{
    FilterSheetFrame::place(this, window, kInscriptionSheetHeightShare, kInscriptionSheetMaxWidth);
}

void InscriptionFiltersSheet::setReloadShown(bool shown)
{
    m_reload->setVisible(shown);
}

// Rebuilds the class and group boxes from scratch and selects the given values again. An empty
// list is taken as still loading: its box is disabled and its current id is not checked, so a
// filter survives until the list arrives.
void InscriptionFiltersSheet::setValues(const Values &values)
{
    m_filling = true;
    // Cycle.
    int cycleIndex = 0;
    // The search starts at 1 because index 0 is already the fallback for an unset or unknown
    // cycle.
    for (int i = 1; i < m_cycle->count(); ++i)
        if (values.cycle && m_cycle->itemData(i).toString() == *values.cycle)
            cycleIndex = i;
    m_cycle->setCurrentIndex(cycleIndex);

    // Class: the classes of the chosen cycle only.
    m_classe->clear();
    // An empty cycle string counts as no cycle, like an unset one. The class box then stays
    // disabled and its label asks for a cycle first.
    const bool cycleChosen = values.cycle && !values.cycle->isEmpty();
    if (values.classes.isEmpty()) {
        m_classeLabel->setText(t("inscriptions_classe"));
        m_classe->addItem(QStringLiteral("Chargement..."));
        m_classe->setCurrentIndex(0);
        m_classe->setEnabled(false);
    } else {
        const QList<InscriptionListRules::Option> candidates =
            InscriptionListRules::classCandidates(values.classes, values.cycle);
        m_classe->addItem(cycleChosen ? t("inscriptions_classe_all") : t("inscriptions_select_cycle_first"), QVariant());
        for (const InscriptionListRules::Option &option : candidates)
            m_classe->addItem(option.name, option.id);
        // The count covers the candidates without the "all" row: cycle "A" with 12 classes ends
        // the label in " (A) - 12".
        m_classeLabel->setText(cycleChosen ? t("inscriptions_classe") + QStringLiteral(" (") + *values.cycle
                                                 + QStringLiteral(") - ") + QString::number(candidates.size())
                                           : t("inscriptions_select_cycle_first"));
        int index = 0;
        // The id is dereferenced on the strength of containsId(), which must therefore be false
        // for an unset id.
        if (InscriptionListRules::containsId(candidates, values.classe))
            index = m_classe->findData(QVariant::fromValue(*values.classe));
        // findData() returns -1 when nothing matches; the maximum turns that into 0, the first
        // row, instead of leaving the box blank.
        m_classe->setCurrentIndex(std::max(index, 0));
        m_classe->setEnabled(cycleChosen);
        // A selected class missing from the candidates, for instance after a change of cycle, is
        // shown as the first row and reported, because the receiver still holds the old id.
        if (values.classe && !InscriptionListRules::containsId(candidates, values.classe)) {
            const qint64 stale = *values.classe;
            // The signal waits for the event loop, so a receiver that answers with setValues()
            // does not re-enter this one halfway. The id is copied since `values` may be gone by
            // then, and nothing is emitted if the sheet is destroyed first.
            QTimer::singleShot(0, this, [this, stale]() { Q_EMIT staleClasse(stale); });
        }
    }

    // Group: every group, whatever the cycle or class.
    m_groupe->clear();
    if (values.groupes.isEmpty()) {
        m_groupeLabel->setText(t("inscriptions_groupe"));
        m_groupe->addItem(QStringLiteral("Chargement..."));
        m_groupe->setEnabled(false);
    } else {
        const QList<InscriptionListRules::Option> groups = InscriptionListRules::groupOptions(values.groupes);
        m_groupe->addItem(t("inscriptions_groupe_all"), QVariant());
        for (const InscriptionListRules::Option &option : groups)
            m_groupe->addItem(option.name, option.id);
        m_groupeLabel->setText(t("inscriptions_groupe") + QStringLiteral(" - ") + QString::number(groups.size()));
        int index = 0;
        if (InscriptionListRules::containsId(groups, values.groupe))
            index = m_groupe->findData(QVariant::fromValue(*values.groupe));
        m_groupe->setCurrentIndex(std::max(index, 0));
        m_groupe->setEnabled(true);
        // Works as for the class, but against the full group list, so changing the cycle or class
        // does not make a group stale.
        if (values.groupe && !InscriptionListRules::containsId(groups, values.groupe)) {
            const qint64 stale = *values.groupe;
            QTimer::singleShot(0, this, [this, stale]() { Q_EMIT staleGroupe(stale); });
        }
    }
    m_filling = false;
}

void InscriptionFiltersSheet::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionListRules::themeColor();
    // The rules match widgets by object name, so renaming one of them without changing its
    // selector here drops its styling.
    setStyleSheet(QStringLiteral("#inscriptions_filters_sheet { background: %1; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }"
                                 "#inscriptions_sheet_handle { background: %2; border-radius: 2px; }"
                                 "#inscriptions_sheet_title { font-size: 18px; font-weight: 700; color: %3; }"
                                 "#inscriptions_sheet_body { background: transparent; }"
                                 "#inscriptions_sheet_apply { background: %4; color: white; border: none;"
                                 " border-radius: 10px; font-weight: 600; }")
                      .arg(tokens.background.name(), tokens.borderStrong.name(), tokens.textPrimary.name(),
                           accent.name()));
}

} // namespace app
