/*
 * Shows one establishment's record in a dialog made of a fixed header, a scrolling body and a
 * fixed footer. open() measures the window, and the builder it passes on creates the sheet, whose
 * constructor builds the three parts from its own copy of the record. The size class is settled
 * before that, since the parts take their margins and arrangement from it. Choosing to edit emits
 * a signal that open() has wired to the controller, which prepares the form; the form dialog opens
 * in a later turn of the event loop.
 */
#include "app/modules/schools/views/school_details_sheet.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/views/school_form_dialog.h"
#include "app/modules/schools/views/widgets/school_dialog_parts.h"
#include "app/modules/schools/views/widgets/school_details_users_section.h"
#include "app/modules/schools/views/widgets/school_instance_users_section.h"
#include "app/modules/schools/views/widgets/school_logo_view.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

QString detailsTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// An optional field can also hold an empty string. Both cases count as absent, so that neither
// leaves a blank row or an empty pair of quotes.
bool detailsPresent(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

// The large test comes first, so a width that passes both tests is Desktop. What is neither large
// nor above phone size falls to Mobile.
SchoolDetailsSheet::SizeClass SchoolDetailsSheet::sizeClassFor(int windowWidth)
{
    if (ResponsiveLayout::isLargeForm(windowWidth))
        return SizeClass::Desktop;
    return ResponsiveLayout::isAbovePhone(windowWidth) ? SizeClass::Tablet : SizeClass::Mobile;
}

// m_size must be set before the body runs, because header(), body() and footer() read it. The
// school is copied, so the sheet goes on showing the record as it was at opening. The controller
// is held through a QPointer and is tested before each use.
SchoolDetailsSheet::SchoolDetailsSheet(SchoolsController &controller, const School &school, int windowWidth,
                                       QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_school(school)
    , m_size(sizeClassFor(windowWidth))
{
    // The style rule below selects by this name, which keeps the card background and the rounded
    // corners off the child widgets.
    setObjectName(QStringLiteral("school_details_sheet"));
    // Without this attribute a QWidget subclass does not paint the background of its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QWidget#school_details_sheet"),
                            QStringLiteral("background:{card};border-radius:{radius.xl};"))
                      .build());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    // The stretch gives spare height to the body, so the two bands stay at the top and bottom
    // edges.
    column->addWidget(body(), 1);
    column->addWidget(footer());
}

// Builds the coloured band with logo, name, motto, type and close cross. The parts are laid out
// from left to right, and the texts take the spare width.
QWidget *SchoolDetailsSheet::header()
{
    QWidget *band = SchoolDialogParts::headerBand(this, QStringLiteral("school_details_header"), true);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(20, 16, 12, 16);
    row->setSpacing(14);
    // The logo in a white disc with a white ring, so it stands out on the band.
    const int logoSize = m_size == SizeClass::Desktop ? 80 : 64;
    auto *disc = new QWidget(band);
    disc->setObjectName(QStringLiteral("school_details_logo_disc"));
    disc->setAttribute(Qt::WA_StyledBackground);
    // Three pixels of ring on each side: a logo of 80 gives a disc of 86 with a corner radius of
    // 43, a logo of 64 one of 70 with a radius of 35. The margins of 3 below must match the 6
    // added here.
    disc->setFixedSize(logoSize + 6, logoSize + 6);
    // The theme tokens are replaced first and the radius is filled in afterwards, so %1 has to
    // pass through themed() untouched.
    disc->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("QWidget#school_details_logo_disc{background:{surface};border-radius:%1px;}"))
                            .arg((logoSize + 6) / 2));
    auto *discLayout = new QHBoxLayout(disc);
    discLayout->setContentsMargins(3, 3, 3, 3);
    auto *logo = new SchoolLogoView(logoSize, true, disc);
    if (m_controller)
        logo->showAddress(m_controller->logoAddress().cardAddress(m_school));
    discLayout->addWidget(logo);
    row->addWidget(disc);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *name = new QLabel(m_school.nom.toUpper(), band);
    name->setObjectName(QStringLiteral("school_details_name"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight:700;font-size:18px;"));
    texts->addWidget(name);
    // Without a motto no label is created, so the type moves up directly under the name.
    if (detailsPresent(m_school.devise)) {
        auto *motto = new QLabel(QLatin1Char('"') + *m_school.devise + QLatin1Char('"'), band);
        motto->setObjectName(QStringLiteral("school_details_motto"));
        motto->setWordWrap(true);
        motto->setStyleSheet(QStringLiteral("font-style:italic;"));
        texts->addWidget(motto);
    }
    auto *type = new QLabel(SchoolDisplay::typeLabel(m_school.typeEcole), band);
    type->setObjectName(QStringLiteral("school_details_type"));
    type->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.2);border-radius:8px;padding:2px 8px;"
                                       "font-size:12px;"));
    texts->addWidget(type, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto *close = new QPushButton(band);
    close->setObjectName(QStringLiteral("school_details_header_close"));
    close->setFlat(true);
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("onPrimary"), 20);
    close->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    connect(close, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    row->addWidget(close, 0, Qt::AlignTop);
    return band;
}

// Builds one row of icon, caption and value, and records the value label in m_values, where
// valueOf() finds it. The label key does three jobs: translation key of the caption, object name
// of the value, and key in the hash. It must therefore be unique within the sheet, or a later row
// would replace an earlier one in the hash.
QWidget *SchoolDetailsSheet::item(const QString &icon, const QString &labelKey, const QString &value)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *square = AppIcons::label(icon, QStringLiteral("primary"), 18, row);
    square->setFixedSize(34, 34);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{primaryContainer};border-radius:8px;")));
    layout->addWidget(square, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto *label = new QLabel(AppTranslations::tr(labelKey), row);
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    auto *text = new QLabel(value, row);
    text->setObjectName(labelKey);
    text->setWordWrap(true);
    // Lets the user select an address or a number with the mouse and copy it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:600;")));
    texts->addWidget(label);
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    m_values.insert(labelKey, text);
    return row;
}

// Puts a title above ready-made widgets and takes them over: whatever parent they were created
// with, they belong to the returned box afterwards. The order of the list is the order on screen.
QWidget *SchoolDetailsSheet::section(const char *titleKey, const QList<QWidget *> &items)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *title = new QLabel(detailsTr(titleKey), box);
    title->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.bodyLarge};")));
    layout->addWidget(title);
    for (QWidget *entry : items) {
        entry->setParent(box);
        layout->addWidget(entry);
    }
    return box;
}

// Fills the scrolling part from top to bottom: contacts, administrative references, description,
// users and record dates. Main fields keep their row and say "not provided" when empty, while
// secondary ones lose the row altogether, in which case valueOf() returns an empty string for
// them.
QWidget *SchoolDetailsSheet::body()
{
    QScrollArea *scroll = SchoolDialogParts::scrollBody(this, QStringLiteral("school_details_body"));
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    // Desktop gets 32, Tablet 24 and Mobile 20, whereas the spacing below knows just two steps: 24
    // for Desktop and 20 for the others.
    const int margin = m_size == SizeClass::Desktop ? 32 : (m_size == SizeClass::Tablet ? 24 : 20);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(m_size == SizeClass::Desktop ? 24 : 20);
    const QString notProvided = detailsTr("schools_not_provided");

    QList<QWidget *> contact{
        item(QStringLiteral("mail"), QStringLiteral("schools_label_email_address"),
             m_school.email.isEmpty() ? notProvided : m_school.email),
        item(QStringLiteral("phone"), QStringLiteral("schools_label_main_phone"),
             m_school.telephone.isEmpty() ? notProvided : m_school.telephone)};
    // Appended between the main phone and the address, so the two numbers stay together when there
    // is a second one.
    if (detailsPresent(m_school.telephone2))
        contact << item(QStringLiteral("smartphone"), QStringLiteral("schools_label_secondary_phone"),
                        *m_school.telephone2);
    contact << item(QStringLiteral("map-pin"), QStringLiteral("schools_label_physical_address"),
                    m_school.adresse.isEmpty() ? detailsTr("schools_not_provided_f") : m_school.adresse);
    if (detailsPresent(m_school.website))
        contact << item(QStringLiteral("globe"), QStringLiteral("schools_label_website"), *m_school.website);
    layout->addWidget(section("schools_contact_info", contact));

    QList<QWidget *> admin{item(QStringLiteral("hash"), QStringLiteral("schools_label_school_code"),
                                detailsPresent(m_school.code) ? *m_school.code : notProvided)};
    if (detailsPresent(m_school.ire))
        admin << item(QStringLiteral("building"), QStringLiteral("schools_label_ire"), *m_school.ire);
    if (detailsPresent(m_school.dce))
        admin << item(QStringLiteral("building"), QStringLiteral("schools_label_dce"), *m_school.dce);
    // An unknown state is shown as inactive; the icon and the text both follow this one flag.
    const bool active = m_school.isActive.value_or(false);
    admin << item(active ? QStringLiteral("check") : QStringLiteral("close"), QStringLiteral("schools_label_status"),
                  detailsTr(active ? "schools_status_active" : "schools_status_inactive"));
    layout->addWidget(section("schools_admin_info", admin));

    // A long text gets a framed label in place of an item() row, so it is not in m_values and
    // valueOf() does not find it. It is reached by its object name.
    if (detailsPresent(m_school.description)) {
        auto *text = new QLabel(*m_school.description, content);
        text->setObjectName(QStringLiteral("school_details_description"));
        text->setWordWrap(true);
        text->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:8px;padding:10px;")));
        layout->addWidget(section("schools_label_description", {text}));
    }

    // Both user lists are built from the record's id, which is dereferenced below, so a record
    // without one has no such block. m_users then stays null, and that is what usersSections()
    // returns.
    if (SchoolsController::isBrindelUser() && m_school.id) {
        m_users = new QWidget(content);
        m_users->setObjectName(QStringLiteral("school_details_users"));
        auto *users = new QVBoxLayout(m_users);
        users->setContentsMargins(0, 0, 0, 0);
        // Repeats the spacing of the outer layout, so the two lists stand as far apart as the
        // other sections.
        users->setSpacing(layout->spacing());
        const bool wide = m_size == SizeClass::Desktop;
        users->addWidget(new SchoolDetailsUsersSection(*m_school.id, m_school.userId, wide, m_users));
        users->addWidget(new SchoolInstanceUsersSection(*m_school.id, wide, m_users));
        layout->addWidget(m_users);
    }

    const QString unknown = detailsTr("schools_unknown_date");
    layout->addWidget(section(
        "schools_system_info",
        {item(QStringLiteral("calendar"), QStringLiteral("schools_label_created_at"),
              SchoolDisplay::dateText(m_school.createdAt, unknown)),
         item(QStringLiteral("refresh"), QStringLiteral("schools_label_updated_at"),
              SchoolDisplay::dateText(m_school.updatedAt, unknown)),
         item(QStringLiteral("fingerprint"), QStringLiteral("schools_label_unique_id"),
              m_school.uuid.value_or(detailsTr("common_not_available")))}));
    layout->addStretch(1);
    // The scroll area becomes the owner of the content here, once its layout is filled.
    scroll->setWidget(content);
    return scroll;
}

// Creates both buttons first and then chooses their arrangement by size class. The edit button
// exists in every case and is merely hidden without the right, so editButton() gives a pointer
// even then.
QWidget *SchoolDetailsSheet::footer()
{
    QWidget *band = SchoolDialogParts::footerBand(this, QStringLiteral("school_details_footer"));
    m_close = SchoolDialogParts::secondaryButton(detailsTr("common_close"), band, QStringLiteral("school_details_close"));
    AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textPrimary"), 16);
    connect(m_close, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    m_edit = SchoolDialogParts::primaryButton(detailsTr("schools_button_modify_school"), band,
                                              QStringLiteral("school_details_edit"));
    AppIcons::setButtonIcon(m_edit, QStringLiteral("edit"), QStringLiteral("onPrimary"), 16);
    // The signal goes out before the sheet closes, while its receiver can still rely on the sheet.
    // The receiver gets a local copy of the record, which does not depend on the sheet's member.
    connect(m_edit, &QPushButton::clicked, this, [this]() {
        const School school = m_school;
        Q_EMIT editRequested(school);
        closeAppDialog(this);
    });
    // Runs once now and again at each change of permissions, so a right gained or lost while the
    // sheet is open shows at once. It needs m_edit, which is why it stands after the button's
    // creation. A controller that has gone counts as no right.
    const auto showEdit = [this]() { m_edit->setVisible(m_controller && m_controller->canEdit()); };
    if (m_controller)
        connect(m_controller, &ControllerBase::permissionsChanged, this, showEdit);
    showEdit();
    // On a phone the buttons are stacked with edit on top; otherwise they sit at the right, with
    // edit last.
    if (m_size == SizeClass::Mobile) {
        auto *column = new QVBoxLayout(band);
        column->setContentsMargins(16, 12, 16, 12);
        column->addWidget(m_edit);
        column->addWidget(m_close);
    } else {
        auto *row = new QHBoxLayout(band);
        row->setContentsMargins(20, 12, 20, 12);
        row->addStretch(1);
        row->addWidget(m_close);
        row->addWidget(m_edit);
    }
    return band;
}

// A key without a row yields a null pointer from the hash, which becomes an empty string here. A
// row showing "not provided" returns that text, not an empty one.
QString SchoolDetailsSheet::valueOf(const QString &labelKey) const
{
    const QLabel *label = m_values.value(labelKey);
    return label ? label->text() : QString();
}

// The school is taken by value, so the coroutine holds its own copy while it is suspended. The
// controller comes by reference and must still exist when the builder runs.
QCoro::Task<void> SchoolDetailsSheet::open(SchoolsController &controller, School school, QWidget *window)
{
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    // Without any host window, a width of 1280 is assumed.
    const int width = host ? host->width() : 1280;
    const int height = host ? host->height() : 800;
    SchoolsController *target = &controller;
    AppFormDialog::Options options;
    // Any size below Desktop takes nine tenths of the window: a width of 600 in that range gives
    // 540.
    options.maxWidth = sizeClassFor(width) == SizeClass::Desktop ? 800 : width * 0.9;
    // No padding, so the bands reach the dialog's edges, and no outer scrolling, because the body
    // has its own scroll area and the footer has to stay in view.
    options.padding = QMargins();
    options.scrollable = false;
    options.barrierDismissible = true;
    Q_UNUSED(height);
    // Captures by value, so the builder depends on no local variable of this function. It passes
    // on the same width that set the dialog's maximum, which keeps the sheet's size class in step
    // with it.
    std::function<QWidget *(QWidget *)> builder = [target, school, width](QWidget *) {
        auto *sheet = new SchoolDetailsSheet(*target, school, width);
        QPointer<SchoolsController> controller(target);
        // The controller is the context object, so the connection ends with it. The record is
        // handed over during the signal itself, before the sheet starts to close; only the opening
        // of the form is put off.
        QObject::connect(sheet, &SchoolDetailsSheet::editRequested, target, [controller](const School &edited) {
            if (!controller)
                return;
            controller->prepareForEdit(edited);
            // After this dialog has gone: one dialog at a time.
            QTimer::singleShot(0, controller, [controller]() {
                // A timer callback cannot await, so the task of the form dialog is handed to
                // QCoro::connect with nothing to do at its end.
                if (controller)
                    QCoro::connect(SchoolFormDialog::open(*controller, true), controller.data(), []() {});
            });
        });
        return sheet;
    };
    co_await showAppFormDialog(std::move(builder), options, window);
}

} // namespace app
