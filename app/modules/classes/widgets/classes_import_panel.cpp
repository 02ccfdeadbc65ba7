/*
 * Builds the content of the dialog that imports classes from a spreadsheet. The constructor
 * creates the widgets and passes clicks on to the list controller, which does the download and the
 * import. The controller's importChanged signal comes back into refresh, which reads the two busy
 * flags and sets the buttons from them. The panel keeps no progress of its own, so the buttons
 * show what the controller reports at that moment.
 */
#include "app/modules/classes/widgets/classes_import_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ClassesImportPanel::ClassesImportPanel(ClasseListController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("classes_import"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);
    auto *title = new QLabel(t("classe_api_import_excel"), this);
    title->setObjectName(QStringLiteral("classes_import_title"));
    column->addWidget(title);
    auto *hint = new QLabel(t("classe_api_import_hint"), this);
    hint->setObjectName(QStringLiteral("classes_import_hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_template = new QPushButton(t("classe_api_import_download_template"), this);
    m_template->setObjectName(QStringLiteral("classes_import_template"));
    m_template->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_template);
    auto *actions = new QHBoxLayout();
    auto *cancel = new QPushButton(t("classe_api_cancel"), this);
    cancel->setObjectName(QStringLiteral("classes_import_cancel"));
    m_choose = new QPushButton(t("classe_api_import_choose_file"), this);
    m_choose->setObjectName(QStringLiteral("classes_import_choose"));
    m_choose->setCursor(Qt::PointingHandCursor);
    m_choose->setIcon(AppIcons::icon(QStringLiteral("upload"), Qt::white, 18));
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_choose);
    column->addLayout(actions);

    ClasseListController *list = &controller;
    connect(m_template, &QPushButton::clicked, this, [list]() { list->downloadClassesImportTemplate(); });
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_choose, &QPushButton::clicked, this, [this, list]() {
        // The dialog closes before the import starts, so this panel is not left open in front of
        // it.
        closeAppDialog(this);
        list->importClassesFromExcel();
    });
    connect(&controller, &ClasseListController::importChanged, this, &ClassesImportPanel::refresh);
    // Sets the buttons at once, since a download or an import may already be running when the
    // panel opens.
    refresh();
    // Registered last because applyStyle ends in refresh, which dereferences both buttons.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// The two flags act separately: a running download disables the template button and swaps its icon
// for a clock, while a running import disables only the file button.
void ClassesImportPanel::refresh()
{
    const bool downloading = m_controller.isDownloadingTemplate();
    m_template->setEnabled(!downloading);
    // The colour is fixed when the icon is made, so a theme change needs a new icon.
    m_template->setIcon(AppIcons::icon(downloading ? QStringLiteral("clock") : QStringLiteral("download"),
                                       ThemeTokens::current().primary, 18));
    m_choose->setEnabled(!m_controller.isImporting());
}

void ClassesImportPanel::applyStyle()
{
    // The selectors match the object names set in the constructor; a name changed on one side
    // alone loses its style.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#classes_import_title"),
                            QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#classes_import_hint"), QStringLiteral("color:{textSecondary};"))
                      .rule(QStringLiteral("#classes_import_template"),
                            QStringLiteral("border:1px solid {primary};color:{primary};border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};background:transparent;"))
                      .rule(QStringLiteral("#classes_import_choose"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};font-weight:700;"))
                      .rule(QStringLiteral("#classes_import_choose:disabled"), QStringLiteral("background:{primaryMuted};"))
                      .rule(QStringLiteral("#classes_import_cancel"),
                            QStringLiteral("border:none;color:{textSecondary};padding:{space.sm} {space.md};"))
                      .build());
    // The style sheet does not recolour the template icon, so refresh makes it again with the
    // current primary colour.
    refresh();
}

} // namespace app
