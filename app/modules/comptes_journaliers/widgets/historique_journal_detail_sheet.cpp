/*
 * Builds a bottom sheet inside a window overlay and fills it from one journal entry: a header, the
 * amount, then a scrolling list of detail rows. One flag, whether the entry is an "entree", picks
 * the amount's colour, the header icon and the badge. The widgets are filled once, during the
 * call, and no callback keeps a reference to the entry, so it only has to live until open()
 * returns. Dismissal runs from the sheet's signal to the overlay, which does the closing.
 */
#include "app/modules/comptes_journaliers/widgets/historique_journal_detail_sheet.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/comptes_journaliers/utils/historique_journal_display.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/bottom_sheet_frame.h"
#include "app/widgets/status_chip.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The row's object name is built from the given name, while the label and value names are the same
// in every row, so one style rule covers them all. A name must not repeat an id already used in
// the sheet, such as "title", "amount" or "type", or the row would share that id and its style.
void addJournalDetailRow(QVBoxLayout *column, QWidget *parent, const char *icon, const char *labelKey,
                         const QString &value, const QString &name)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("journal_detail_") + name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top so that the icon stays beside the first line when a long value wraps.
    line->addWidget(AppIcons::label(QString::fromLatin1(icon), QStringLiteral("textMuted"), 20, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    auto *label = new QLabel(t(labelKey), row);
    label->setObjectName(QStringLiteral("journal_detail_label"));
    auto *text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("journal_detail_value"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(label);
    texts->addWidget(text);
    line->addLayout(texts, 1);
    column->addWidget(row);
}

} // namespace

// Returns null without a window to cover; otherwise the overlay, already shown, so the caller has
// nothing left to start.
WindowOverlay *HistoriqueJournalDetailSheet::open(QWidget *window, const HistoriqueJournauxComptable &entry)
{
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, Qt::transparent, true);
    overlay->setObjectName(QStringLiteral("journal_detail_overlay"));
    auto *sheet = new BottomSheetFrame(overlay);
    sheet->setObjectName(QStringLiteral("journal_detail_sheet"));
    const bool entree = entry.isEntree();
    // The %1 is filled before themed() sees the text, because what goes in is itself a theme
    // token: for an "entree" the amount rule reads "color:{success}" and is then resolved like the
    // other tokens.
    sheet->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#journal_detail_sheet{background:{surface};border-top-left-radius:20px;"
                       "border-top-right-radius:20px;border:1px solid {border};}"
                       "#journal_detail_title{color:{primary};font-weight:700;font-size:{type.title};}"
                       "#journal_detail_amount{font-weight:800;font-size:{type.headline};color:%1;}"
                       "#journal_detail_label{color:{textMuted};font-size:{type.small};}"
                       "#journal_detail_value{color:{textPrimary};font-weight:500;}"
                       "#journal_detail_body{background:transparent;}")
            .arg(entree ? QStringLiteral("{success}") : QStringLiteral("{warning}"))));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(10);
    auto *handle = new QFrame(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{borderStrong};border-radius:2px;")));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout();
    header->addWidget(AppIcons::label(entree ? QStringLiteral("trending-down") : QStringLiteral("trending-up"),
                                      entree ? QStringLiteral("success") : QStringLiteral("warning"), 26, sheet));
    auto *titles = new QVBoxLayout();
    auto *title = new QLabel(t("historique_journal_detail_title"), sheet);
    title->setObjectName(QStringLiteral("journal_detail_title"));
    titles->addWidget(title);
    auto *badge = new StatusChip(t(entree ? "historique_journal_type_entree" : "historique_journal_type_sortie"),
                                 entree ? StatusChip::Tone::Success : StatusChip::Tone::Warning, sheet);
    badge->setObjectName(QStringLiteral("journal_detail_type"));
    titles->addWidget(badge, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *amount = new QLabel(HistoriqueJournalDisplay::formatMontant(entry.montant), sheet);
    amount->setObjectName(QStringLiteral("journal_detail_amount"));
    amount->setAlignment(Qt::AlignCenter);
    column->addWidget(amount);

    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("journal_detail_body"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    // The date row is added without a check; the rows that follow each test their value first.
    addJournalDetailRow(rows, body, "calendar", "historique_journal_table_date",
                        HistoriqueJournalDisplay::formatDate(entry.createdAt), QStringLiteral("date"));
    if (entry.compteJournalier) {
        const HistoriqueCompteJournalier &compte = *entry.compteJournalier;
        if (!compte.nomCompte.isEmpty())
            addJournalDetailRow(rows, body, "wallet", "historique_journal_table_compte", compte.nomCompte,
                                QStringLiteral("compte"));
        if (!compte.numeroCompte.isEmpty())
            addJournalDetailRow(rows, body, "hash", "historique_journal_numero_compte", compte.numeroCompte,
                                QStringLiteral("numero"));
        // value_or() folds "absent" and "empty" into one test, so the dereference in the call is
        // reached only when there is a value. The payment means below follow the same pattern.
        if (!compte.typeCompteJournalierNom.value_or(QString()).isEmpty())
            addJournalDetailRow(rows, body, "tag", "historique_journal_type_compte", *compte.typeCompteJournalierNom,
                                QStringLiteral("type_compte"));
    }
    if (!entry.moyenPaiement.value_or(QString()).isEmpty())
        addJournalDetailRow(rows, body, "wallet", "historique_journal_moyen", *entry.moyenPaiement,
                            QStringLiteral("moyen"));
    if (entry.utilisateur) {
        // Trimming covers a missing half: an empty first name and "Nom" give " Nom", shown as
        // "Nom". With both empty only the blank remains, it trims to nothing and the row is left
        // out.
        const QString name = (entry.utilisateur->prenom + QLatin1Char(' ') + entry.utilisateur->nom).trimmed();
        if (!name.isEmpty())
            addJournalDetailRow(rows, body, "user", "historique_journal_user", name, QStringLiteral("user"));
    }
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // over the body.
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The guard turns null when the overlay is destroyed, so a late dismissal does not reach a
    // dead object.
    QPointer<WindowOverlay> guard(overlay);
    QObject::connect(sheet, &BottomSheetFrame::dismissed, overlay, [guard]() {
        if (guard)
            guard->closeWith();
    });
    // The sheet takes 55 % of the height it is given and the full width. A height of 800 gives h =
    // 440 and a top at 360. The top is computed from the truncated h, so the lower edge meets the
    // bottom exactly even when 55 % is not a whole number.
    overlay->setPlacement([sheet](const QSize &size) {
        const int h = int(size.height() * 0.55);
        sheet->setGeometry(0, size.height() - h, size.width(), h);
    });
    overlay->show();
    sheet->show();
    return overlay;
}

} // namespace app
