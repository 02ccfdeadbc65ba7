/*
 * Builds the widgets once, then redraws them from the controller's state, which holds the chosen
 * session, the option and the ticks. A choice or a tick by the user goes to the controller, and
 * its addStateChanged signal leads back to refresh, which sets the texts and the button, then has
 * the rows and the style redone. The panel's own record is the list of ids last drawn, which tells
 * a mere change of ticks from a new set of subjects. A successful add closes the dialog.
 */
#include "app/modules/classes/widgets/add_matieres_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// The controller is kept by reference and used by the slots, so it must outlive the panel.
AddMatieresPanel::AddMatieresPanel(ClasseDetailController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // The object names are the selectors of applyStyle, so a name changed here must be changed
    // there too.
    setObjectName(QStringLiteral("add_matieres"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("add_matieres_band"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->addWidget(AppIcons::label(QStringLiteral("list"), QStringLiteral("onPrimary"), 20, band));
    auto *title = new QLabel(t("classe_detail_associate_subjects"), band);
    title->setObjectName(QStringLiteral("add_matieres_title"));
    bandRow->addWidget(title, 1);
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("add_matieres_close"));
    close->setToolTip(t("classe_detail_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("onPrimary"), 18);
    bandRow->addWidget(close);
    column->addWidget(band);

    column->addWidget(new QLabel(t("classe_detail_session_label"), this));
    // Each item shows a readable label but carries the session code as its data; refresh finds the
    // item again by that code.
    m_session = new QComboBox(this);
    m_session->setObjectName(QStringLiteral("add_matieres_session"));
    m_session->setPlaceholderText(t("classe_detail_session_hint"));
    for (const QString &code : controller.sessions())
        m_session->addItem(ClasseDetailController::sessionLabel(code), code);
    m_session->setCurrentIndex(-1);
    column->addWidget(m_session);
    // Outside a lycée class m_option stays null, so a caller of optionChoice must check it first.
    if (controller.isLyceeClass()) {
        column->addWidget(new QLabel(t("classe_detail_option_label"), this));
        m_option = new QComboBox(this);
        m_option->setObjectName(QStringLiteral("add_matieres_option"));
        // The first entry carries an empty code, so picking it passes an empty option to the
        // controller.
        m_option->addItem(ClasseDetailController::optionLabel({}), QString());
        for (const QString &code : ClasseDetailController::lyceeOptions())
            m_option->addItem(ClasseDetailController::optionLabel(code), code);
        column->addWidget(m_option);
        connect(m_option, &QComboBox::activated, this,
                [this](int) { m_controller.chooseOption(m_option->currentData().toString()); });
    }

    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("add_matieres_selected"));
    column->addWidget(m_selected);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("add_matieres_state"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    column->addWidget(m_state);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("add_matieres_scroll"));
    // The rows widget is still empty when it is handed to the scroll area; a resizable one follows
    // its layout as rows come and go, where a fixed one would keep its first size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(220);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    scroll->setWidget(m_rows);
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout();
    auto *cancel = new QPushButton(t("classe_api_cancel"), this);
    cancel->setObjectName(QStringLiteral("add_matieres_cancel"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("add_matieres_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    actions->addWidget(cancel, 1);
    actions->addWidget(m_add, 2);
    column->addLayout(actions);

    // The activated signal comes only from a choice made by the user, so refresh can set the index
    // without calling chooseSession again.
    connect(m_session, &QComboBox::activated, this,
            [this](int) { m_controller.chooseSession(m_session->currentData().toString()); });
    auto closeDialog = [this]() { closeAppDialog(this); };
    connect(close, &QToolButton::clicked, this, closeDialog);
    connect(cancel, &QPushButton::clicked, this, closeDialog);
    // The add finishes later, when the dialog may already be gone, hence the guarded pointer. A
    // false result leaves the dialog open with its ticks.
    connect(m_add, &QPushButton::clicked, this, [this]() {
        QPointer<AddMatieresPanel> self(this);
        QCoro::connect(m_controller.addTickedMatieres(), this, [self](bool added) {
            if (self && added)
                closeAppDialog(self);
        });
    });
    // Connected and called last, since refresh uses the labels, the rows and the button without
    // testing for null.
    connect(&controller, &ClasseDetailController::addStateChanged, this, &AddMatieresPanel::refresh);
    refresh();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Safe to call at any time after construction: it reads everything from the controller and keeps
// no earlier text.
void AddMatieresPanel::refresh()
{
    using State = ClasseDetailController::AvailableState;
    const State state = m_controller.availableState();
    switch (state) {
    case State::NeedSession:
        m_state->setText(t("classe_detail_select_session_first"));
        break;
    case State::Loading:
        m_state->setText(t("classe_detail_loading_available"));
        break;
    case State::Failed:
        m_state->setText(m_controller.availableError());
        break;
    case State::AllLinked:
        m_state->setText(t("classe_detail_all_subjects_linked"));
        break;
    case State::List:
        m_state->setText(m_controller.availableOffline() ? t("classe_detail_available_offline") : QString());
        break;
    }
    // The style sheet matches this property as the text "true". Changing a property does not
    // restyle a widget by itself; the applyStyle call at the end of this method does it.
    m_state->setProperty("failed", state == State::Failed);
    m_state->setVisible(!m_state->text().isEmpty());
    const int ticked = int(m_controller.tickedIds().size());
    m_selected->setText(AppTranslations::trParams(QStringLiteral("classe_detail_selected_count"),
                                                  {{QStringLiteral("count"), QString::number(ticked)}}));
    m_selected->setVisible(ticked > 0 && state == State::List);
    // An add in progress wins over the count, and the count over the prompt: with 3 ticked the
    // button names 3 subjects, then shows the adding text while they are sent. Whether it can be
    // pressed is left to canAddTicked.
    if (m_controller.isAddingMatieres())
        m_add->setText(t("classe_detail_adding"));
    else if (ticked > 0)
        m_add->setText(AppTranslations::trParams(QStringLiteral("classe_detail_add_n_subjects"),
                                                 {{QStringLiteral("count"), QString::number(ticked)}}));
    else
        m_add->setText(t("classe_detail_select_prompt"));
    m_add->setEnabled(m_controller.canAddTicked());
    // A session that is not among the items gives -1, which brings the placeholder back.
    const int index = m_session->findData(m_controller.chosenSession());
    if (index != m_session->currentIndex())
        m_session->setCurrentIndex(index);
    rebuildRows();
    applyStyle();
}

// Compares the ids to show with those last drawn, order included. With 4 and 7 on display, 4 and 7
// again only updates the ticks, while 4, 7 and 9 redraws all the rows. Outside the List state the
// ids are empty, so the old rows are cleared.
void AddMatieresPanel::rebuildRows()
{
    const bool list = m_controller.availableState() == ClasseDetailController::AvailableState::List;
    // The scroll area puts its widget inside a viewport, so the area itself is two parents up from
    // the rows.
    m_rows->parentWidget()->parentWidget()->setVisible(list);
    QList<qint64> ids;
    if (list)
        for (const MatiereRef &matiere : m_controller.available())
            ids << ClasseDetailController::positiveId(matiere.id);
    if (ids == m_shownIds) {
        // The same rows: only their ticks (a tick is not drawn again under
        // the box that was just clicked).
        for (QCheckBox *row : m_rows->findChildren<QCheckBox *>()) {
            // Without the blocker, setChecked would emit toggled and send the controller's own
            // tick back to it through setTicked.
            const QSignalBlocker blocker(row);
            row->setChecked(m_controller.isTicked(row->property("matiereId").toLongLong()));
        }
        return;
    }
    m_shownIds = ids;
    // A taken item belongs to the caller, so it is deleted here. Its widget goes through
    // deleteLater because this can run inside a signal of one of the rows. The closing stretch is
    // an item without a widget, hence the test.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!list)
        return;
    for (const MatiereRef &matiere : m_controller.available()) {
        const qint64 id = ClasseDetailController::positiveId(matiere.id);
        QString label = matiere.nom;
        // A missing code and one made only of spaces both end up empty, and the row then shows the
        // name alone.
        const QString code = matiere.code.value_or(QString()).trimmed();
        if (!code.isEmpty())
            label += QStringLiteral("  ·  ")
                     + AppTranslations::trParams(QStringLiteral("classe_detail_code_label"), {{QStringLiteral("code"), code}});
        auto *row = new QCheckBox(label, m_rows);
        row->setObjectName(QStringLiteral("add_matieres_row"));
        row->setProperty("matiereId", id);
        // Set before the connect below, so that the first state of the box is not reported as a
        // click.
        row->setChecked(m_controller.isTicked(id));
        row->setIcon(AppIcons::icon(QStringLiteral("book"), ThemeTokens::current().primary, 16));
        connect(row, &QCheckBox::toggled, this, [this, id](bool on) { m_controller.setTicked(id, on); });
        m_rowsLayout->addWidget(row);
    }
    // Takes up the spare height so that a short list stays at the top.
    m_rowsLayout->addStretch(1);
}

// Runs on a theme change and at the end of each refresh, so it must not call refresh itself.
void AddMatieresPanel::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#add_matieres_band"),
                  QStringLiteral("background:{primary};border-radius:{radius.lg};padding:{space.sm};"))
            .rule(QStringLiteral("#add_matieres_title"),
                  QStringLiteral("color:{onPrimary};font-weight:700;font-size:{type.title};"))
            .rule(QStringLiteral("#add_matieres_close"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#add_matieres QComboBox"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};color:{textPrimary};"))
            .rule(QStringLiteral("#add_matieres_selected"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.md};"
                                 "padding:{space.sm};font-weight:600;"))
            .rule(QStringLiteral("#add_matieres_state"), QStringLiteral("color:{textSecondary};padding:{space.lg};"))
            .rule(QStringLiteral("#add_matieres_state[failed=\"true\"]"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#add_matieres_row"), QStringLiteral("padding:{space.sm};color:{textPrimary};"))
            .rule(QStringLiteral("#add_matieres_add"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(QStringLiteral("#add_matieres_add:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#add_matieres_cancel"),
                  QStringLiteral("border:1px solid {border};border-radius:{radius.md};padding:{space.md};"
                                 "color:{textSecondary};background:transparent;"))
            .build());
}

} // namespace app
