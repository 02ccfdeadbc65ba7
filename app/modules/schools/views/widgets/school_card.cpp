/*
 * Draws one school as a card in one of three layouts and turns clicks into signals or controller
 * calls. build() lays out the lasting parts once, through buildWide() or buildCompact(), then
 * calls refreshActions() for what depends on the rights, the current school and the work under
 * way. The controller's permission and progress signals run refreshActions() again, while the
 * border, the logo and the information rows stay as first built. Details, editing, years, status
 * and deletion are left to whoever listens to the signals; activating and connecting call the
 * controller directly. The controller pointer is tested before it is used, also inside the click
 * handlers.
 */
#include "app/modules/schools/views/widgets/school_card.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/series_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/views/widgets/school_logo_view.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Takes a C string so that literals, and the table of menu titles, can be passed as they are.
QString cardTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The status's token colours: text and ground.
QPair<QString, QString> cardStatusTokens(SchoolDisplay::Status status)
{
    switch (status) {
    case SchoolDisplay::Status::Pending:
        return {QStringLiteral("warning"), QStringLiteral("warningContainer")};
    case SchoolDisplay::Status::Active:
        return {QStringLiteral("success"), QStringLiteral("successContainer")};
    // Both end in the error colours after the switch; cardStatusIcon() still tells them apart,
    // with a cross for refused and a minus for inactive.
    case SchoolDisplay::Status::Refused:
    case SchoolDisplay::Status::Inactive:
        break;
    }
    return {QStringLiteral("error"), QStringLiteral("errorContainer")};
}

// Used by the wide layouts, for the round status button and for the status action.
QString cardStatusIcon(SchoolDisplay::Status status)
{
    switch (status) {
    case SchoolDisplay::Status::Pending:
        return QStringLiteral("clock");
    case SchoolDisplay::Status::Refused:
        return QStringLiteral("close");
    case SchoolDisplay::Status::Active:
        return QStringLiteral("check");
    case SchoolDisplay::Status::Inactive:
        break;
    }
    return QStringLiteral("minus");
}

// Makes a missing value and an empty one the same for the callers. A non-empty result also proves
// that the optional holds a value, which is why they may then dereference it.
QString cardText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

// The layout is fixed for the card's life: no method here changes it, so a window that needs
// another layout needs another card.
SchoolCard::SchoolCard(SchoolsController &controller, const School &school, int position, Layout layout,
                       QWidget *parent)
    : QFrame(parent)
    , m_controller(&controller)
    , m_school(school)
    , m_position(position)
    , m_layout(layout)
{
    setObjectName(QStringLiteral("school_card"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Comes before the connections because refreshActions() uses widgets that build() creates.
    build();
    // Both signals lead to the same refresh, since the buttons depend on the rights as well as on
    // the ids being connected or activated.
    connect(&controller, &ControllerBase::permissionsChanged, this, &SchoolCard::refreshActions);
    connect(&controller, &SchoolsController::progressChanged, this, &SchoolCard::refreshActions);
}

// Anything below the desktop width is compact; only from there on does the large form threshold
// choose between Large and Medium.
SchoolCard::Layout SchoolCard::layoutFor(int windowWidth)
{
    if (!ResponsiveLayout::isDesktop(windowWidth))
        return Layout::Compact;
    return ResponsiveLayout::isLargeForm(windowWidth) ? Layout::Large : Layout::Medium;
}

// A tag for the logo from the best identifier at hand: the id, then the uuid, then the position.
// Id 12 gives school_logo_12. The extra "index" in the last form keeps a school at position 2
// without identifiers apart from the school whose id is 2.
QString SchoolCard::logoTag(const School &school, int position)
{
    if (school.id)
        return QStringLiteral("school_logo_") + QString::number(*school.id);
    if (school.uuid)
        return QStringLiteral("school_logo_") + *school.uuid;
    return QStringLiteral("school_logo_index_") + QString::number(position);
}

void SchoolCard::build()
{
    const bool current = m_controller && m_controller->isCurrentSchool(m_school);
    const SchoolDisplay::Status status = SchoolDisplay::statusOf(m_school);
    // One colour is chosen by priority: the current school is green even if its status is pending
    // or refused. An active or inactive school that is not the current one keeps the neutral
    // border.
    QString border = QStringLiteral("{border}");
    if (current)
        border = QStringLiteral("{success}");
    else if (status == SchoolDisplay::Status::Pending)
        border = QStringLiteral("{warning}");
    else if (status == SchoolDisplay::Status::Refused)
        border = QStringLiteral("{error}");
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame rule would draw
    // the card's border around each text.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#school_card"),
                            QStringLiteral("background:{card};border:1.2px solid %1;border-radius:{radius.xl};")
                                .arg(border))
                      .rule(QStringLiteral("QLabel"), QStringLiteral("background:transparent;border:none;"))
                      .build());
    auto *column = new QVBoxLayout(this);
    const auto &space = ThemeTokens::current().spacing;
    column->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    column->setSpacing(space.md);
    if (m_layout == Layout::Compact)
        buildCompact(column);
    else
        buildWide(column);
    // Must stay last: it fills widgets that the builder above has just created.
    refreshActions();
}

// One icon with a caption and a value. The colour token tints the icon only, and the label key
// also forms the object's name, so each kind of row can be found by its key. The row belongs to
// the card until a layout places it.
QWidget *SchoolCard::infoRow(const QString &icon, const QString &labelKey, const QString &value,
                             const QString &colorToken)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("school_info_") + labelKey);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(AppIcons::label(icon, colorToken, 16, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *label = new QLabel(AppTranslations::tr(labelKey).toUpper(), row);
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:11px;font-weight:600;")));
    auto *text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("school_info_value"));
    text->setWordWrap(true);
    text->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-size:{type.small};")));
    texts->addWidget(label);
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    return row;
}

// Builds the Medium and Large cards: header, grid of information, optional description and an
// empty block for the actions. Large adds more rows, a third column and the description.
void SchoolCard::buildWide(QVBoxLayout *column)
{
    const int logoSize = m_layout == Layout::Large ? 48 : 40;
    const SchoolDisplay::Status status = SchoolDisplay::statusOf(m_school);
    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    auto *logo = new SchoolLogoView(logoSize, true, this);
    logo->setProperty("tag", logoTag(m_school, m_position));
    // Without a controller there is no address to resolve, so the logo view is given an empty one.
    logo->showAddress(m_controller ? m_controller->logoAddress().cardAddress(m_school) : std::nullopt);
    header->addWidget(logo, 0, Qt::AlignTop);

    auto *identity = new QVBoxLayout();
    identity->setSpacing(4);
    auto *name = new QLabel(m_school.nom.toUpper(), this);
    name->setObjectName(QStringLiteral("school_name"));
    name->setWordWrap(true);
    name->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.bodyLarge};")));
    identity->addWidget(name);
    auto *chips = new QHBoxLayout();
    chips->setSpacing(6);
    // The colour comes from the type's index in the series palette, so schools of one type share
    // it. The ground is the same colour at a tenth of its opacity.
    const QColor typeColor = SeriesPalette::at(SchoolDisplay::typeIndex(m_school.typeEcole));
    auto *type = new QLabel(SchoolDisplay::typeLabel(m_school.typeEcole), this);
    type->setObjectName(QStringLiteral("school_type"));
    QColor typeGround = typeColor;
    typeGround.setAlphaF(0.1);
    type->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:2px 8px;font-size:11px;")
                            .arg(StyleSheetBuilder::css(typeColor), StyleSheetBuilder::css(typeGround)));
    chips->addWidget(type);
    // Always created, whether or not the school is the current one; refreshActions() shows or
    // hides it.
    m_badge = new QLabel(cardTr("schools_connected_badge"), this);
    m_badge->setObjectName(QStringLiteral("school_connected_badge"));
    m_badge->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{success};background:{successContainer};border-radius:8px;padding:2px 8px;"
                       "font-size:11px;font-weight:600;")));
    chips->addWidget(m_badge);
    chips->addStretch(1);
    identity->addLayout(chips);
    header->addLayout(identity, 1);

    auto *statusButton = new QToolButton(this);
    statusButton->setObjectName(QStringLiteral("school_status_button"));
    statusButton->setToolTip(cardTr("schools_change_status"));
    const auto tokens = cardStatusTokens(status);
    AppIcons::setButtonIcon(statusButton, cardStatusIcon(status), tokens.first, 18);
    statusButton->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QToolButton{background:{%1};border:1px solid {%2};border-radius:16px;padding:6px;}")
            .arg(tokens.second, tokens.first)));
    // This button is built once and stays visible without the edit right, so the right is tested
    // at the click. The status action lower down needs no such test, as it exists only with the
    // right.
    connect(statusButton, &QToolButton::clicked, this, [this]() {
        if (m_controller && m_controller->canEdit())
            Q_EMIT statusRequested(m_school);
    });
    header->addWidget(statusButton, 0, Qt::AlignTop);
    column->addLayout(header);

    // Information rows.
    const QString notProvided = cardTr("schools_not_provided");
    auto *info = new QGridLayout();
    info->setHorizontalSpacing(16);
    info->setVerticalSpacing(8);
    // Email and phone always have a row, with a placeholder when empty, whereas the optional
    // values below get a row only when filled.
    QList<QWidget *> contact{
        infoRow(QStringLiteral("mail"), QStringLiteral("schools_label_email"),
                m_school.email.isEmpty() ? notProvided : m_school.email, QStringLiteral("info")),
        infoRow(QStringLiteral("phone"), QStringLiteral("schools_label_phone"),
                m_school.telephone.isEmpty() ? notProvided : m_school.telephone, QStringLiteral("warning"))};
    QList<QWidget *> place{infoRow(QStringLiteral("map-pin"), QStringLiteral("schools_label_address"),
                                   m_school.adresse.isEmpty() ? cardTr("schools_not_provided_f") : m_school.adresse,
                                   QStringLiteral("success"))};
    if (!cardText(m_school.code).isEmpty())
        place << infoRow(QStringLiteral("hash"), QStringLiteral("schools_label_school_code"), *m_school.code,
                         QStringLiteral("accent"));
    QList<QWidget *> admin;
    // Large cards only. The type row is added without a condition, so admin is never empty here
    // and always empty for Medium, which is what decides the number of columns below.
    if (m_layout == Layout::Large) {
        if (!cardText(m_school.telephone2).isEmpty())
            contact << infoRow(QStringLiteral("smartphone"), QStringLiteral("schools_label_phone2"),
                               *m_school.telephone2, QStringLiteral("warning"));
        if (!cardText(m_school.ire).isEmpty())
            admin << infoRow(QStringLiteral("building"), QStringLiteral("schools_label_ire"), *m_school.ire,
                             QStringLiteral("info"));
        if (!cardText(m_school.dce).isEmpty())
            admin << infoRow(QStringLiteral("building"), QStringLiteral("schools_label_dce"), *m_school.dce,
                             QStringLiteral("warning"));
        admin << infoRow(QStringLiteral("school"), QStringLiteral("schools_label_type"),
                         SchoolDisplay::typeLabel(m_school.typeEcole), QStringLiteral("primary"));
    }
    // Two columns for Medium, three for Large, each filled from top to bottom.
    const QList<QList<QWidget *>> columns = admin.isEmpty() ? QList<QList<QWidget *>>{contact, place}
                                                            : QList<QList<QWidget *>>{contact, place, admin};
    for (int c = 0; c < columns.size(); ++c) {
        for (int r = 0; r < columns.at(c).size(); ++r)
            info->addWidget(columns.at(c).at(r), r, c, Qt::AlignTop);
        // The third column is narrower: with stretches of 3, 3 and 2, a width of 800 is shared as
        // about 300, 300 and 200, before minimum sizes and spacing count.
        info->setColumnStretch(c, c == 2 ? 2 : 3);
    }
    column->addLayout(info);
    if (m_layout == Layout::Large && !cardText(m_school.description).isEmpty()) {
        auto *description = new QLabel(*m_school.description, this);
        description->setObjectName(QStringLiteral("school_description"));
        description->setWordWrap(true);
        // Caps the height so that a long description cannot stretch the card and its neighbours.
        description->setMaximumHeight(60);
        description->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("color:{textSecondary};background:{infoContainer};border-radius:8px;padding:6px;"
                           "font-size:{type.small};")));
        column->addWidget(description);
    }
    // Takes up the spare height, so the actions sit at the bottom of cards made taller by their
    // row.
    column->addStretch(1);

    // Only the container is made here. refreshActions() empties and fills it, and casts its layout
    // to QVBoxLayout, so the type chosen on the next line must not change alone.
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("school_actions"));
    auto *actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    column->addWidget(m_actions);
}

// Builds the phone and tablet card: logo, identity, status pill with a menu, and a footer. It
// creates the pill, the menu button and the two footer widgets that the compact half of
// refreshActions() relies on.
void SchoolCard::buildCompact(QVBoxLayout *column)
{
    auto *body = new QHBoxLayout();
    body->setSpacing(12);
    auto *logo = new SchoolLogoView(48, false, this);
    logo->setProperty("tag", logoTag(m_school, m_position));
    logo->showAddress(m_controller ? m_controller->logoAddress().cardAddress(m_school) : std::nullopt);
    body->addWidget(logo, 0, Qt::AlignTop);

    auto *identity = new QVBoxLayout();
    identity->setSpacing(3);
    auto *name = new QLabel(m_school.nom, this);
    name->setObjectName(QStringLiteral("school_name"));
    name->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:800;")));
    name->setMinimumWidth(40);
    // Ignored makes the layout disregard the width of the text, so a long name is cut off instead
    // of widening the card. The minimum of 40 keeps part of it visible. The address and the footer
    // email use the same policy.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    identity->addWidget(name);
    const QColor typeColor = SeriesPalette::at(SchoolDisplay::typeIndex(m_school.typeEcole));
    auto *type = new QLabel(SchoolDisplay::typeLabel(m_school.typeEcole), this);
    type->setObjectName(QStringLiteral("school_type"));
    type->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(StyleSheetBuilder::css(typeColor)));
    identity->addWidget(type);
    // Unlike the wide layouts, an empty address or phone leaves no line at all, which keeps the
    // card short.
    if (!m_school.adresse.isEmpty()) {
        auto *address = new QLabel(m_school.adresse, this);
        address->setObjectName(QStringLiteral("school_address"));
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        address->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
        identity->addWidget(address);
    }
    if (!m_school.telephone.isEmpty()) {
        auto *phone = new QLabel(m_school.telephone, this);
        phone->setObjectName(QStringLiteral("school_phone"));
        phone->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
        identity->addWidget(phone);
    }
    body->addLayout(identity, 1);

    auto *right = new QVBoxLayout();
    right->setSpacing(4);
    // The text and colours come from refreshActions(); the maximum width leaves room for the name.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("school_status_pill"));
    m_status->setMaximumWidth(108);
    right->addWidget(m_status, 0, Qt::AlignRight);
    m_menu = new QToolButton(this);
    m_menu->setObjectName(QStringLiteral("school_menu"));
    AppIcons::setButtonIcon(m_menu, QStringLiteral("more-vertical"), QStringLiteral("textMuted"), 18);
    m_menu->setAutoRaise(true);
    // The menu is made anew at each click, so its entries follow the rights held at that moment.
    connect(m_menu, &QToolButton::clicked, this, [this]() {
        auto *menu = new QMenu(this);
        // popup() returns at once, so the menu has to outlive this handler and deletes itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &entry : menuEntries()) {
            // Must have a title for each name that menuEntries() can return: a missing one would
            // pass a null key to cardTr().
            static const QHash<QString, const char *> titles{{QStringLiteral("view"), "schools_button_view"},
                                                              {QStringLiteral("edit"), "schools_button_edit"},
                                                              {QStringLiteral("years"), "schools_button_years"},
                                                              {QStringLiteral("toggle"), "schools_change_status"},
                                                              {QStringLiteral("delete"), "schools_button_delete"}};
            QAction *action = menu->addAction(cardTr(titles.value(entry)));
            // The name travels with the action, so the choice does not depend on the translated
            // title.
            action->setData(entry);
        }
        connect(menu, &QMenu::triggered, this, [this](QAction *chosen) { chooseMenuEntry(chosen->data().toString()); });
        // Opens at the lower left corner of the button.
        menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
    });
    right->addWidget(m_menu, 0, Qt::AlignRight);
    right->addStretch(1);
    body->addLayout(right);
    column->addLayout(body);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("school_footer"));
    footer->setStyleSheet(StyleSheetBuilder()
                              .rule(QStringLiteral("QFrame#school_footer"),
                                    QStringLiteral("background:{surfaceMuted};border-radius:{radius.md};"))
                              .build());
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 6, 10, 6);
    auto *emailColumn = new QVBoxLayout();
    emailColumn->setSpacing(0);
    auto *emailLabel = new QLabel(cardTr("schools_label_email"), footer);
    emailLabel->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:11px;")));
    auto *email = new QLabel(m_school.email.isEmpty() ? cardTr("schools_not_provided") : m_school.email, footer);
    email->setObjectName(QStringLiteral("school_footer_email"));
    email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    email->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-weight:700;")));
    emailColumn->addWidget(emailLabel);
    emailColumn->addWidget(email);
    footerRow->addLayout(emailColumn, 1);
    auto *statusColumn = new QVBoxLayout();
    statusColumn->setSpacing(0);
    auto *statusLabel = new QLabel(cardTr("schools_label_status"), footer);
    statusLabel->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:11px;")));
    statusColumn->addWidget(statusLabel);
    // The button and the label below share one place: refreshActions() gives both the same text
    // and shows the button when there is something to do, the label otherwise.
    m_footerAction = new QPushButton(footer);
    m_footerAction->setObjectName(QStringLiteral("school_footer_action"));
    m_footerAction->setFlat(true);
    m_footerValue = new QLabel(footer);
    m_footerValue->setObjectName(QStringLiteral("school_footer_status"));
    statusColumn->addWidget(m_footerAction);
    statusColumn->addWidget(m_footerValue);
    footerRow->addLayout(statusColumn, 1);
    column->addWidget(footer);
    // Connected once, although the button changes its meaning: refreshActions() stores the present
    // one in the "kind" property, which is read at the click. An empty kind does nothing.
    connect(m_footerAction, &QPushButton::clicked, this, [this]() {
        if (!m_controller)
            return;
        const QString kind = m_footerAction->property("kind").toString();
        if (kind == QLatin1String("activate"))
            m_controller->whenDone(m_controller->activerSchool(m_school), []() {});
        else if (kind == QLatin1String("connect"))
            m_controller->whenDone(m_controller->connectToSchool(m_school), []() {});
    });
}

// Makes a filled or an outlined button, adds it to the given row and records it in m_buttons under
// its name. Its parent is m_actions even when the layout is a nested row, and refreshActions()
// counts on this to find and delete it as a direct child.
QPushButton *SchoolCard::addAction(QLayout *layout, const QString &name, const QString &text, const QString &icon,
                                   const QString &colorToken, bool outlined)
{
    auto *button = new QPushButton(text, m_actions);
    button->setObjectName(QStringLiteral("school_action_") + name);
    button->setCursor(Qt::PointingHandCursor);
    const QString sheet = outlined
                              ? QStringLiteral("QPushButton{background:transparent;color:{%1};border:1px solid {%1};"
                                               "border-radius:8px;padding:6px 10px;font-weight:600;}")
                              : QStringLiteral("QPushButton{background:{%1};color:{onPrimary};border:none;"
                                               "border-radius:8px;padding:7px 10px;font-weight:600;}"
                                               "QPushButton:disabled{background:{textDisabled};}");
    // Two steps: arg() first turns {%1} into a token such as {error}, at each place where it
    // occurs, then themed() replaces the token with the theme's colour.
    button->setStyleSheet(StyleSheetBuilder::themed(sheet.arg(colorToken)));
    AppIcons::setButtonIcon(button, icon, outlined ? colorToken : QStringLiteral("onPrimary"), 16);
    layout->addWidget(button);
    m_buttons.insert(name, button);
    return button;
}

// Brings the card in line with the controller. A compact card keeps its widgets and changes their
// texts; a wide one throws its buttons away and makes them again. It can be called any number of
// times.
void SchoolCard::refreshActions()
{
    if (!m_controller)
        return;
    SchoolsController &c = *m_controller;
    const bool current = c.isCurrentSchool(m_school);
    // The id is tested first because two empty optionals are equal: a school without an id would
    // otherwise match a controller that reports no connection under way. The same holds for the
    // activation below.
    const bool connecting = m_school.id && c.connectingId() == m_school.id;
    const bool activating = m_school.id && c.activatingId() == m_school.id;
    // Connecting takes the view right and a validated school; activating takes the edit right and
    // a school that can be activated.
    const bool connectable = c.canView() && m_school.isValidatedSchool();
    const bool activatable = c.canEdit() && SchoolDisplay::isActivatable(m_school);
    const SchoolDisplay::Status status = SchoolDisplay::statusOf(m_school);

    if (m_layout == Layout::Compact) {
        // Status pill: the current establishment before its status.
        QString pillText = AppTranslations::tr(SchoolDisplay::statusKey(status));
        auto tokens = cardStatusTokens(status);
        // Replaces the status text and colours together, so the pill never shows the badge's text
        // in the colours of the status.
        if (current) {
            pillText = cardTr("schools_connected_badge");
            tokens = {QStringLiteral("success"), QStringLiteral("successContainer")};
        }
        m_status->setText(pillText);
        m_status->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("color:{%1};background:{%2};border-radius:9px;padding:2px 8px;font-size:11px;"
                           "font-weight:600;")
                .arg(tokens.first, tokens.second)));
        // The same three rights that fill menuEntries(), so the button is hidden exactly when its
        // menu would be empty.
        m_menu->setVisible(c.canView() || c.canEdit() || c.canDelete());

        // An empty kind means plain text with nothing to click. Only a school waiting to be
        // activated or connected sets it, so while either request runs the footer shows dots and
        // cannot start it again.
        QString kind;
        QString text;
        QString token = QStringLiteral("textMuted");
        // The order of the cases matters: work under way hides the offer to start it, and
        // activation comes before connection when both are possible.
        if (connecting) {
            text = QStringLiteral("…");
            token = QStringLiteral("primary");
        } else if (activatable && activating) {
            text = QStringLiteral("...");
            token = QStringLiteral("warning");
        } else if (activatable) {
            kind = QStringLiteral("activate");
            text = cardTr("schools_activate");
            token = QStringLiteral("warning");
        } else if (connectable && current) {
            text = cardTr("schools_connected");
            token = QStringLiteral("success");
        } else if (connectable) {
            kind = QStringLiteral("connect");
            text = cardTr("schools_connect");
            token = QStringLiteral("primary");
        } else {
            // With neither action possible, the footer falls back to the plain status.
            text = AppTranslations::tr(SchoolDisplay::statusKey(status));
            token = status == SchoolDisplay::Status::Pending  ? QStringLiteral("warning")
                    : status == SchoolDisplay::Status::Active ? QStringLiteral("success")
                                                               : QStringLiteral("textMuted");
        }
        // Stored for the click handler connected in buildCompact(), which has no other way to know
        // which action is offered.
        m_footerAction->setProperty("kind", kind);
        m_footerAction->setVisible(!kind.isEmpty());
        m_footerValue->setVisible(kind.isEmpty());
        m_footerAction->setText(text);
        m_footerAction->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("QPushButton{color:{%1};font-weight:800;text-decoration:underline;border:none;"
                           "background:transparent;text-align:left;padding:0;}")
                .arg(token)));
        m_footerValue->setText(text);
        m_footerValue->setStyleSheet(
            StyleSheetBuilder::themed(QStringLiteral("color:{%1};font-weight:800;").arg(token)));
        // The rest concerns m_badge and m_actions, which only buildWide() creates.
        return;
    }

    m_badge->setVisible(current);
    // The block is made again from the flags and the work under way.
    m_buttons.clear();
    // Direct children only: deleting a child deletes its own children too, and a full list would
    // name those a second time. m_buttons was emptied first because it points at these same
    // buttons.
    qDeleteAll(m_actions->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    QLayout *block = m_actions->layout();
    // A deleted widget leaves its layout by itself, so what remains are the two rows added below.
    // Without this, each refresh would add two more.
    while (QLayoutItem *item = block->takeAt(0))
        delete item;
    // Without any right the block stays empty; it has already been cleared, so buttons from
    // earlier rights do not linger.
    if (!c.canView() && !c.canEdit() && !c.canDelete())
        return;
    if (activatable) {
        QPushButton *activate = addAction(block, QStringLiteral("activate"), cardTr("schools_activate"),
                                          QStringLiteral("check"), QStringLiteral("warning"), false);
        // Disabled while this school is being activated. The progress signal brings a new refresh,
        // which decides again.
        activate->setEnabled(!activating);
        connect(activate, &QPushButton::clicked, this, [this]() {
            if (m_controller)
                m_controller->whenDone(m_controller->activerSchool(m_school), []() {});
        });
    }
    // Shows the present status within the label, as the translated title, a dot and the status
    // name, with the icon and colour of that status.
    if (c.canEdit()) {
        const auto tokens = cardStatusTokens(status);
        QPushButton *change = addAction(
            block, QStringLiteral("status"),
            cardTr("schools_change_status") + QStringLiteral(" · ") + AppTranslations::tr(SchoolDisplay::statusKey(status)),
            cardStatusIcon(status), tokens.first, true);
        connect(change, &QPushButton::clicked, this, [this]() { Q_EMIT statusRequested(m_school); });
    }
    if (connectable) {
        // The current school gets a disabled button as a sign of the connection; another one gets
        // the button that connects.
        if (current) {
            QPushButton *connected = addAction(block, QStringLiteral("connected"), cardTr("schools_connected"),
                                               QStringLiteral("check"), QStringLiteral("success"), true);
            connected->setEnabled(false);
        } else {
            QPushButton *connect = addAction(block, QStringLiteral("connect"), cardTr("schools_connect"),
                                             QStringLiteral("login"), QStringLiteral("primary"), false);
            connect->setEnabled(!connecting);
            // The qualified name is needed because the local variable connect hides the member
            // function.
            QObject::connect(connect, &QPushButton::clicked, this, [this]() {
                if (m_controller)
                    m_controller->whenDone(m_controller->connectToSchool(m_school), []() {});
            });
        }
    }
    // Two rows, details and edit above, years and delete below. Someone who may only view gets
    // details alone, and the second row is then empty and takes no button.
    auto *first = new QHBoxLayout();
    first->setSpacing(6);
    auto *second = new QHBoxLayout();
    second->setSpacing(6);
    // QLayout itself has no addLayout(); the cast holds because buildWide() gave m_actions a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(block)->addLayout(first);
    static_cast<QVBoxLayout *>(block)->addLayout(second);
    if (c.canView()) {
        QPushButton *details = addAction(first, QStringLiteral("details"), cardTr("schools_button_details"),
                                         QStringLiteral("eye"), QStringLiteral("info"), false);
        connect(details, &QPushButton::clicked, this, [this]() { Q_EMIT detailsRequested(m_school); });
    }
    if (c.canEdit()) {
        QPushButton *edit = addAction(first, QStringLiteral("edit"), cardTr("schools_button_modify"),
                                      QStringLiteral("edit"), QStringLiteral("success"), false);
        connect(edit, &QPushButton::clicked, this, [this]() { Q_EMIT editRequested(m_school); });
        QPushButton *years = addAction(second, QStringLiteral("years"), cardTr("schools_button_school_years"),
                                       QStringLiteral("calendar"), QStringLiteral("warning"), false);
        connect(years, &QPushButton::clicked, this, [this]() { Q_EMIT yearsRequested(m_school); });
    }
    if (c.canDelete()) {
        QPushButton *remove = addAction(second, QStringLiteral("delete"), cardTr("schools_button_delete"),
                                        QStringLiteral("trash"), QStringLiteral("error"), true);
        connect(remove, &QPushButton::clicked, this, [this]() { Q_EMIT deleteRequested(m_school); });
    }
}

// Names the wide card's buttons, sorted so that the answer does not depend on when they were
// added. A compact card gives an empty list, as its refresh returns before any addAction() call.
// isHidden() is used because isVisible() is also false for a card whose window is not shown yet.
QStringList SchoolCard::actionNames() const
{
    QStringList names;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (it.value() && !it.value()->isHidden())
            names << it.key();
    names.sort();
    return names;
}

// Null for a name that is not on the card. The pointer holds only until the next refresh, which
// deletes the buttons.
QPushButton *SchoolCard::action(const QString &name) const
{
    return m_buttons.value(name);
}

// The entries in menu order, by right. View and edit without delete give view, edit, years,
// toggle; without a controller the list is empty.
QStringList SchoolCard::menuEntries() const
{
    QStringList entries;
    if (!m_controller)
        return entries;
    if (m_controller->canView())
        entries << QStringLiteral("view");
    if (m_controller->canEdit())
        entries << QStringLiteral("edit") << QStringLiteral("years") << QStringLiteral("toggle");
    if (m_controller->canDelete())
        entries << QStringLiteral("delete");
    return entries;
}

// Sends the same signals as the wide card's buttons, so a listener need not know the layout.
// "toggle" only asks for the status to be changed, and an unknown name is ignored.
void SchoolCard::chooseMenuEntry(const QString &entry)
{
    if (entry == QLatin1String("view"))
        Q_EMIT detailsRequested(m_school);
    else if (entry == QLatin1String("edit"))
        Q_EMIT editRequested(m_school);
    else if (entry == QLatin1String("years"))
        Q_EMIT yearsRequested(m_school);
    else if (entry == QLatin1String("toggle"))
        Q_EMIT statusRequested(m_school);
    else if (entry == QLatin1String("delete"))
        Q_EMIT deleteRequested(m_school);
}

// Clicks on the menu or footer buttons are taken by those buttons and do not arrive here. The
// position is checked because a press keeps the mouse until release: dragging off the card before
// letting go cancels the tap.
void SchoolCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A tap on a compact card opens the details, with the view right.
    if (m_layout == Layout::Compact && event->button() == Qt::LeftButton && m_controller && m_controller->canView()
        && rect().contains(event->pos()))
        Q_EMIT detailsRequested(m_school);
}

} // namespace app
