/*
 * Shows what an import would do and runs it once the user confirms. The constructor lays out the
 * counts, warnings, errors and first rows from an ElevesImportPreview, then setImporting() sets
 * the buttons' first state. confirm() checks that an import may start and runConfirm() awaits the
 * callback, closing with true on success and unlocking the buttons otherwise. open() ties this to
 * the controller and to the overlay, and gives its caller a plain bool.
 */
#include "app/modules/eleves/dialogs/eleves_import_preview_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/status_chip.h"
#include "app/widgets/window_overlay.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace app {

namespace {

QString importDialogText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The number is passed as text to fill the `count` parameter of the translation.
QString importDialogCount(const char *key, int count)
{
    return AppTranslations::trParams(QString::fromLatin1(key), {{QStringLiteral("count"), QString::number(count)}});
}

QLabel *importDialogLabel(const QString &text, const QString &style, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(StyleSheetBuilder::themed(style));
    // An object name is set only when one is given; repeated labels such as the bullet lines go
    // without.
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A box of bullet lines, with the "more" line when there are more.
QWidget *importDialogListBox(const QString &title, const QStringList &lines, int shown, const char *moreKey,
                             const QString &tone, QWidget *parent, const char *name)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The rule is tied to the box's object name because QLabel is itself a QFrame: a plain QFrame
    // rule would draw the border around each line too. A tone of "warning" gives the tokens
    // {warningContainer} and {warning}.
    box->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("QFrame#%1{background:{%2Container};border:1px solid "
                                                               "{%2};border-radius:{radius.md};}")
                                                     .arg(QString::fromLatin1(name), tone)));
    auto *column = new QVBoxLayout(box);
    column->addWidget(importDialogLabel(title, QStringLiteral("font-weight:bold;color:{%1};").arg(tone), box));
    // mid() stops at the end of the list, so fewer lines than `shown` is fine.
    for (const QString &line : lines.mid(0, shown))
        column->addWidget(importDialogLabel(QStringLiteral("• ") + line, QStringLiteral("color:{textPrimary};"), box));
    // Nine lines with `shown` at 6 give six bullets and a last line that counts 3 more.
    if (lines.size() > shown)
        column->addWidget(importDialogLabel(importDialogCount(moreKey, int(lines.size()) - shown),
                                            QStringLiteral("color:{textSecondary};"), box));
    return box;
}

QTableWidget *importDialogRowTable(const ElevesImportPreview &preview, QWidget *parent)
{
    const QList<QVariantMap> &rows = preview.rows();
    // 40 rows give a table of 15, and 4 rows a table of 4. The constructor adds a note when some
    // are left out.
    const int shown = qMin<int>(int(rows.size()), ElevesImportPreview::kShownRows);
    auto *table = new QTableWidget(shown, 6, parent);
    table->setObjectName(QStringLiteral("eleves_import_preview_table"));
    // These six headers and the `cells` list below are matched by position, so a column must be
    // added or moved in both, along with the column counts.
    table->setHorizontalHeaderLabels({QStringLiteral("#"), importDialogText("eleve_view_matricule"),
                                      importDialogText("eleve_view_header_nom"), importDialogText("eleve_view_statut"),
                                      importDialogText("eleve_view_date_naissance"), QStringLiteral("Tél.")});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(true);
    QHeaderView *header = table->horizontalHeader();
    // The number column keeps its 36 pixels and the other five share the remaining width.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    table->setColumnWidth(0, 36);
    for (int c = 1; c < 6; ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    const ThemeTokens &tokens = ThemeTokens::current();
    for (int r = 0; r < shown; ++r) {
        const QVariantMap &row = rows.at(r);
        const bool errors = ElevesImportPreview::rowHasErrors(row);
        const bool exists = ElevesImportPreview::matriculeExists(row);
        QString matricule = row.value(QStringLiteral("matricule")).toString();
        // A matricule that already exists gets a second line in its cell: the existing student's
        // name when the row carries one, a general text otherwise.
        if (exists) {
            const QString name = ElevesImportPreview::existingName(row);
            matricule += QLatin1Char('\n')
                + (name.isEmpty() ? importDialogText("eleve_view_import_preview_matricule_exists")
                                  : AppTranslations::trParams(
                                      QStringLiteral("eleve_view_import_preview_existing_student"),
                                      {{QStringLiteral("name"), name}}));
        }
        // Same order as the headers above. Absent values become empty cells, except the birth
        // date, which shows a dash.
        const QStringList cells{row.value(QStringLiteral("row")).toString(),
                                matricule,
                                ElevesImportPreview::rowName(row),
                                importDialogText(ElevesImportPreview::statusKey(row)),
                                ElevesImportPreview::birthDateText(row.value(QStringLiteral("date_naissance"))),
                                row.value(QStringLiteral("telephone")).toString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Errors win over an existing matricule for the background, so a row with both gets
            // the error colour.
            if (errors)
                item->setBackground(tokens.errorContainer);
            else if (exists)
                item->setBackground(tokens.warningContainer);
            // This does not depend on the errors: a faulty row whose matricule exists still has
            // that cell in bold and in the warning colour.
            if (c == 1 && exists) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setForeground(tokens.warning);
            }
            // The table takes ownership of the item.
            table->setItem(r, c, item);
        }
    }
    // Has to come after the cells are filled, since the heights are taken from their content, such
    // as the second line in a matricule cell.
    table->resizeRowsToContents();
    return table;
}

} // namespace

// `answer` is parsed into m_preview before the body runs, and everything below reads from it. The
// layout does not change afterwards; only the buttons do.
ElevesImportPreviewDialog::ElevesImportPreviewDialog(const QVariantMap &answer, Confirm confirm, QWidget *parent)
    : QWidget(parent)
    , m_preview(answer)
    , m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("eleves_import_preview_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);

    // Header band: icon, title, the answer's message, close.
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("eleves_import_preview_header"));
    // Named selector again, so the gradient stays on the band and is not repeated on the labels
    // inside it.
    band->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QFrame#eleves_import_preview_header{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 "
                       "{primaryContainer},stop:1 {surface});border-radius:{radius.md};}")));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->addWidget(AppIcons::label(QStringLiteral("eye"), QStringLiteral("primary"), 24, band));
    auto *titles = new QVBoxLayout;
    titles->addWidget(importDialogLabel(importDialogText("eleve_view_import_preview_title"),
                                        QStringLiteral("font-size:18px;font-weight:bold;color:{textPrimary};"), band,
                                        "eleves_import_preview_title"));
    // The back end's message takes the subtitle's place when there is one.
    titles->addWidget(importDialogLabel(m_preview.message().isEmpty()
                                            ? importDialogText("eleve_view_import_preview_subtitle")
                                            : m_preview.message(),
                                        QStringLiteral("color:{textSecondary};"), band, "eleves_import_preview_subtitle"));
    // The stretch gives the titles all the spare width and keeps the close button at the far edge.
    bandRow->addLayout(titles, 1);
    m_close = new QPushButton(band);
    m_close->setObjectName(QStringLiteral("eleves_import_preview_close"));
    m_close->setFlat(true);
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textSecondary"), 20);
    bandRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(band);

    // Counts.
    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("eleves_import_preview_chips"));
    auto *flow = new FlowLayout(chips);
    const auto addChip = [chips, flow](const QString &text, StatusChip::Tone tone, const char *name) {
        auto *chip = new StatusChip(text, tone, chips);
        chip->setObjectName(QString::fromLatin1(name));
        flow->addWidget(chip);
    };
    // This chip is shown even at 0, so the user sees that nothing would be imported. The others
    // appear only above 0.
    addChip(importDialogCount("eleve_view_import_preview_to_import", m_preview.validCount()), StatusChip::Tone::Success,
            "eleves_import_chip_valid");
    // The create and update numbers are counted from the rows, whereas the other chips show the
    // answer's own totals, so they need not add up.
    if (const int n = m_preview.createCount(); n > 0)
        addChip(importDialogCount("eleve_view_import_preview_create", n), StatusChip::Tone::Info,
                "eleves_import_chip_create");
    if (const int n = m_preview.updateCount(); n > 0)
        addChip(importDialogCount("eleve_view_import_preview_update", n), StatusChip::Tone::Warning,
                "eleves_import_chip_update");
    if (const int n = m_preview.existingCount(); n > 0)
        addChip(importDialogCount("eleve_view_import_preview_existing", n), StatusChip::Tone::Warning,
                "eleves_import_chip_existing");
    if (const int n = m_preview.invalidCount(); n > 0)
        addChip(importDialogCount("eleve_view_import_preview_invalid", n), StatusChip::Tone::Error,
                "eleves_import_chip_invalid");
    column->addWidget(chips);

    if (!m_preview.warnings().isEmpty())
        column->addWidget(importDialogListBox(importDialogText("eleve_view_import_preview_existing_title"),
                                              m_preview.warnings(), ElevesImportPreview::kShownWarnings,
                                              "eleve_view_import_preview_warnings_more", QStringLiteral("warning"), this,
                                              "eleves_import_preview_warnings"));
    // These errors belong to the answer as a whole. The errors of one row only show through its
    // status and colour in the table.
    if (!m_preview.globalErrors().isEmpty())
        column->addWidget(importDialogListBox(importDialogText("eleve_view_import_preview_errors_title"),
                                              m_preview.globalErrors(), ElevesImportPreview::kShownErrors,
                                              "eleve_view_import_preview_errors_more", QStringLiteral("error"), this,
                                              "eleves_import_preview_errors"));

    // Also the case when the answer's list held no usable row, since unreadable entries were
    // dropped while parsing.
    if (m_preview.rows().isEmpty()) {
        auto *empty = importDialogLabel(importDialogText("eleve_view_import_preview_empty"),
                                        QStringLiteral("color:{textSecondary};"), this, "eleves_import_preview_empty");
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    } else {
        // The stretch lets the table take the spare height of the dialog.
        column->addWidget(importDialogRowTable(m_preview, this), 1);
        // With 40 rows the note gets 15 as `shown` and 40 as `total`; with exactly 15 there is no
        // note.
        if (m_preview.rows().size() > ElevesImportPreview::kShownRows)
            column->addWidget(importDialogLabel(
                AppTranslations::trParams(QStringLiteral("eleve_view_import_preview_note"),
                                          {{QStringLiteral("shown"), QString::number(ElevesImportPreview::kShownRows)},
                                           {QStringLiteral("total"), QString::number(m_preview.rows().size())}}),
                QStringLiteral("color:{textSecondary};font-size:12px;"), this, "eleves_import_preview_note"));
    }

    // Footer.
    auto *footer = new QHBoxLayout;
    // The hint follows the same canImport() test as the confirm button, so a disabled button comes
    // with its reason.
    footer->addWidget(importDialogLabel(importDialogText(m_preview.canImport()
                                                             ? "eleve_view_import_preview_confirm_hint"
                                                             : "eleve_view_import_preview_no_importable"),
                                        QStringLiteral("color:{textSecondary};"), this, "eleves_import_preview_hint"),
                      1);
    m_cancel = new QPushButton(importDialogText("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("eleves_import_preview_cancel"));
    m_cancel->setFlat(true);
    footer->addWidget(m_cancel);
    m_confirmButton = new QPushButton(importDialogText("eleve_view_import_preview_confirm"), this);
    m_confirmButton->setObjectName(QStringLiteral("eleves_import_preview_confirm"));
    m_confirmButton->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border-radius:{radius.md};padding:8px "
                       "16px;}QPushButton:disabled{background:{textDisabled};}")));
    footer->addWidget(m_confirmButton);
    column->addLayout(footer);

    // Close and cancel both answer false. Neither handler tests m_importing; setImporting()
    // disables the two buttons during an import instead.
    connect(m_close, &QPushButton::clicked, this, [this]() { Q_EMIT closeRequested(false); });
    connect(m_cancel, &QPushButton::clicked, this, [this]() { Q_EMIT closeRequested(false); });
    connect(m_confirmButton, &QPushButton::clicked, this, &ElevesImportPreviewDialog::confirm);
    // Comes last because it uses all three buttons, which must exist by now. It also leaves
    // confirm disabled from the start when nothing can be imported.
    setImporting(false);
}

void ElevesImportPreviewDialog::setImporting(bool importing)
{
    m_importing = importing;
    m_close->setEnabled(!importing);
    m_cancel->setEnabled(!importing);
    // The end of an import does not enable this by itself: with a valid count of 0 it stays off.
    m_confirmButton->setEnabled(m_preview.canImport() && !importing);
}

void ElevesImportPreviewDialog::confirm()
{
    // Repeats the button's conditions for direct calls, and also stops when no callback was given.
    if (m_importing || !m_preview.canImport() || !m_confirm)
        return;
    runConfirm();
}

QCoro::Task<void> ElevesImportPreviewDialog::runConfirm()
{
    // Taken before the wait, because the dialog may be gone by the time the import ends.
    QPointer<ElevesImportPreviewDialog> self(this);
    setImporting(true);
    // Stays false if the callback throws, so an exception and a refused import end the same way
    // below.
    bool imported = false;
    try {
        imported = co_await m_confirm();
    } catch (const std::exception &e) {
        // The error is only logged here; this dialog shows no message of its own for it.
        qDebug().noquote() << QStringLiteral("_showElevesImportPreviewDialog confirm: ") + QString::fromUtf8(e.what());
    }
    // Past the wait, no member may be touched before this check.
    if (!self)
        co_return;
    if (imported) {
        // The buttons are left disabled, so the import cannot be started again while the dialog
        // closes.
        Q_EMIT closeRequested(true);
        co_return;
    }
    // The dialog stays open with its preview, and the user can try again or cancel.
    setImporting(false);
}

QCoro::Task<QVariant> ElevesImportPreviewDialog::open(QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    // The argument named `preview` holds the back end's whole answer, which has its own `preview`
    // key for the list of rows.
    const QVariantMap answer = map.value(QStringLiteral("preview")).toMap();
    // Null when the argument is missing or of another class, and also once the controller has been
    // destroyed.
    QPointer<EleveApiController> controller =
        qobject_cast<EleveApiController *>(map.value(QStringLiteral("controller")).value<QObject *>());
    AppFormDialog::Options options;
    options.maxWidth = 960;
    options.barrierDismissible = false;
    const std::function<QWidget *(QWidget *)> builder = [answer, controller](QWidget *dialog) -> QWidget * {
        Confirm confirm = [controller]() -> QCoro::Task<bool> {
            // With no controller left the import counts as not done, so the dialog stays open and
            // can still be cancelled.
            if (!controller)
                co_return false;
            // No rows are passed from here: the controller runs the import it holds as pending,
            // and the preview only decides whether it may be asked to.
            const bool imported = co_await controller->executePendingImport();
            co_return imported;
        };
        auto *content = new ElevesImportPreviewDialog(answer, std::move(confirm));
        // The unchecked cast needs the builder's argument to be a WindowOverlay. The guarded
        // pointer covers a close request that arrives after the overlay is gone.
        QPointer<WindowOverlay> overlay(static_cast<WindowOverlay *>(dialog));
        QObject::connect(content, &ElevesImportPreviewDialog::closeRequested, content, [overlay](bool imported) {
            if (overlay)
                overlay->closeWith(imported);
        });
        return content;
    };
    const QVariant result = co_await showAppFormDialog(builder, options, nullptr);
    // An overlay that closes without a value gives an invalid QVariant, which toBool() turns into
    // false, so the caller gets a bool either way.
    co_return QVariant(result.toBool());
}

void ElevesImportPreviewDialog::registerDialog()
{
    // Links the controller's key for this dialog to open(), and has to be done before the preview
    // is first requested by that key.
    WidgetUiPort::registerDialog(EleveApiController::kImportPreviewDialog, &ElevesImportPreviewDialog::open);
}

} // namespace app
