/*
 * Builds the locality card and keeps its widgets in step with the controller, which alone holds
 * the chosen ids, the coordinate mode and the two coordinate texts. A pick or click only calls the
 * controller. Its localitiesChanged and coordinatesChanged signals then run syncLists and
 * syncCoordinates, which rewrite the dropdowns, chips, summary and button from its state. Latitude
 * and longitude are bound directly to the controller's texts and registered with the form for
 * validation. The controller is held by reference, so it must outlive the card.
 */
#include "app/modules/config_app/widgets/config_localite_card.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_checks.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/modules/config_app/controllers/config_localites.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/widgets/config_text_field.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {

QComboBox *configLocaliteBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMaxVisibleItems(10);
    // The size hint follows the minimum length of 6 characters set below, not the longest item, so
    // a long locality name cannot push the other two dropdowns out of the row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QComboBox{background:{surface};border:1px solid {borderStrong};border-radius:{radius.md}px;"
                       "padding:8px;}QComboBox:disabled{background:{surfaceMuted};color:{textDisabled};}"
                       "QComboBox:focus{border:2px solid {primary};}")));
    return box;
}

// Puts a bold title above the field. Adding the field to the column reparents it to the holder, so
// the holder is what goes into a row and what owns both.
QWidget *configLabelled(QWidget *parent, const QString &label, QWidget *field)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(label, holder);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    column->addWidget(title);
    column->addWidget(field);
    return holder;
}

} // namespace

ConfigLocaliteCard::ConfigLocaliteCard(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent)
    : ConfigCard(QStringLiteral("config_localite_card"), AppTranslations::tr(QStringLiteral("config_localite")),
                 QStringLiteral("map-pin"), appColors().primary(), parent)
    , m_controller(controller)
{
    m_region = configLocaliteBox(this, QStringLiteral("config_region"));
    m_prefecture = configLocaliteBox(this, QStringLiteral("config_prefecture"));
    m_commune = configLocaliteBox(this, QStringLiteral("config_commune"));
    // Created without a parent; body()->addLayout() takes ownership further down. The pointer is
    // kept because applyWidthClass turns the same layout later. Stretch 1 on each entry shares the
    // width equally.
    m_dropdowns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_dropdowns->setSpacing(12);
    m_dropdowns->addWidget(configLabelled(this, AppTranslations::tr(QStringLiteral("config_region")), m_region), 1);
    m_dropdowns->addWidget(
        configLabelled(this, AppTranslations::tr(QStringLiteral("config_prefecture")), m_prefecture), 1);
    m_dropdowns->addWidget(configLabelled(this, AppTranslations::tr(QStringLiteral("config_commune")), m_commune), 1);
    body()->addLayout(m_dropdowns);
    // Turns a row into an id. The prompt row and the "no option" row carry no data, so itemData()
    // is invalid there and the controller receives nullopt: picking row 0 clears the choice,
    // picking a row added with id 12 passes 12.
    auto idOf = [](QComboBox *box, int index) -> std::optional<qint64> {
        const QVariant id = box->itemData(index);
        return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    };
    // activated is emitted for user picks only, not for setCurrentIndex(), so refilling a box in
    // fill() does not report a change back to the controller.
    connect(m_region, &QComboBox::activated, this,
            [this, idOf](int index) { m_controller.onRegionChanged(idOf(m_region, index)); });
    connect(m_prefecture, &QComboBox::activated, this,
            [this, idOf](int index) { m_controller.onPrefectureChanged(idOf(m_prefecture, index)); });
    connect(m_commune, &QComboBox::activated, this,
            [this, idOf](int index) { m_controller.onCommuneChanged(idOf(m_commune, index)); });

    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("config_coords_title")), this);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-weight:600;")));
    body()->addWidget(title);
    auto *chips = new QHBoxLayout;
    m_auto = new QPushButton(AppTranslations::tr(QStringLiteral("config_coords_auto")), this);
    m_auto->setObjectName(QStringLiteral("config_coords_auto"));
    m_manual = new QPushButton(AppTranslations::tr(QStringLiteral("config_coords_manual")), this);
    m_manual->setObjectName(QStringLiteral("config_coords_manual"));
    // The chips are not in an exclusive button group; syncCoordinates gives them their opposite
    // checked states from the controller's mode.
    for (QPushButton *chip : {m_auto, m_manual}) {
        chip->setCheckable(true);
        chip->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
            "QPushButton{background:{surfaceMuted};color:{textSecondary};border:1px solid {border};"
            "border-radius:{radius.pill}px;padding:6px 14px;}"
            "QPushButton:checked{background:{primaryContainer};color:{primary};border:1px solid {primary};"
            "font-weight:700;}")));
        chips->addWidget(chip);
    }
    // The trailing stretch takes the spare width, which keeps both chips at their natural size on
    // the left.
    chips->addStretch(1);
    body()->addLayout(chips);
    connect(m_auto, &QPushButton::clicked, this,
            [this]() { m_controller.setCoordinatesMode(ConfigCoordinatesMode::Automatic); });
    connect(m_manual, &QPushButton::clicked, this,
            [this]() { m_controller.setCoordinatesMode(ConfigCoordinatesMode::Manual); });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("config_locality_summary"));
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.md}px;padding:8px;")));
    body()->addWidget(m_summary);
    m_fetch = new QPushButton(AppTranslations::tr(QStringLiteral("config_coords_fetch")), this);
    m_fetch->setObjectName(QStringLiteral("config_coords_fetch"));
    AppIcons::setButtonIcon(m_fetch, QStringLiteral("globe"), QStringLiteral("onPrimary"), 18);
    m_fetch->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral(
        "QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:{radius.md}px;padding:8px 14px;}"
        "QPushButton:disabled{background:{primaryMuted};}")));
    body()->addWidget(m_fetch, 0, Qt::AlignLeft);
    // The completion callback is empty because the card redraws from the controller's signals, not
    // from the end of this task.
    connect(m_fetch, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.fetchCoordinatesFromLocality(), []() {}); });

    auto *lat = new ConfigTextField(QStringLiteral("config_latitude"), AppTranslations::tr(QStringLiteral("config_latitude")),
                                    QStringLiteral("pin"), &controller.latitude, false, this);
    auto *lon = new ConfigTextField(QStringLiteral("config_longitude"),
                                    AppTranslations::tr(QStringLiteral("config_longitude")), QStringLiteral("map-pin"),
                                    &controller.longitude, false, this);
    // The check reads the controller's text, not the widget, and yields a translation key or
    // nothing. The second lambda passes that result to the field; it holds a raw pointer, so it
    // may run only while the field exists.
    form.add(lat, [&controller]() { return ConfigAppChecks::latitudeError(controller.latitude.text()); },
             [lat](const std::optional<QString> &key) { lat->showError(key); });
    form.add(lon, [&controller]() { return ConfigAppChecks::longitudeError(controller.longitude.text()); },
             [lon](const std::optional<QString> &key) { lon->showError(key); });
    m_coordinates = new QBoxLayout(QBoxLayout::LeftToRight);
    m_coordinates->setSpacing(12);
    m_coordinates->addWidget(lat, 1, Qt::AlignTop);
    m_coordinates->addWidget(lon, 1, Qt::AlignTop);
    body()->addLayout(m_coordinates);

    // The coordinates part is refreshed as well, since the summary and the right to fetch are read
    // from the controller along with the locality. A change of coordinates alone leaves the lists
    // untouched.
    connect(&controller, &ConfigAppController::localitiesChanged, this, [this]() {
        syncLists();
        syncCoordinates();
    });
    connect(&controller, &ConfigAppController::coordinatesChanged, this, &ConfigLocaliteCard::syncCoordinates);
    // Signals sent before the connections were made are lost, so the first state is drawn by hand.
    syncLists();
    syncCoordinates();
}

void ConfigLocaliteCard::fill(QComboBox *box, const QString &label, const QVariantList &options,
                              std::optional<qint64> selected, bool enabled)
{
    // Clearing and refilling moves the current index several times; the blocker silences the box
    // until the function returns, by either path.
    const QSignalBlocker quiet(box);
    box->clear();
    const QList<QPair<qint64, QString>> items = ConfigLocalites::dropdownItems(options);
    // An empty list shows a single row without data and disables the box whatever the caller asked
    // for.
    if (items.isEmpty()) {
        box->addItem(AppTranslations::tr(QStringLiteral("config_no_option_available")));
        box->setEnabled(false);
        return;
    }
    // The prompt must stay first and without data: index 0 is the fallback below, and idOf reads
    // it as no choice.
    box->addItem(AppTranslations::tr(QStringLiteral("config_select")) + QLatin1Char(' ') + label);
    for (const auto &[id, name] : items)
        box->addItem(name, id);
    // A selection not (yet) in its list shows none.
    const int at = selected ? box->findData(*selected) : -1;
    // With ids 3, 7 and 9 in rows 1 to 3, a selected 7 gives row 2. If the list holds only 3 and
    // 9, findData() gives -1 and the prompt is shown, while the controller's selected id is left
    // as it is.
    box->setCurrentIndex(at >= 0 ? at : 0);
    box->setEnabled(enabled);
}

// Rebuilds all three boxes on each call. canSave() gates them together; beyond that, the
// prefecture needs a region id and the commune needs a prefecture id.
void ConfigLocaliteCard::syncLists()
{
    const bool editable = m_controller.canSave();
    fill(m_region, AppTranslations::tr(QStringLiteral("config_region")), m_controller.regions(), m_controller.selectedRegionId(), editable);
    fill(m_prefecture, AppTranslations::tr(QStringLiteral("config_prefecture")), m_controller.prefectures(), m_controller.selectedPrefectureId(),
         editable && m_controller.selectedRegionId().has_value());
    fill(m_commune, AppTranslations::tr(QStringLiteral("config_commune")), m_controller.communes(), m_controller.selectedCommuneId(),
         editable && m_controller.selectedPrefectureId().has_value());
}

void ConfigLocaliteCard::syncCoordinates()
{
    const bool automatic = m_controller.coordinatesMode() == ConfigCoordinatesMode::Automatic;
    m_auto->setChecked(automatic);
    m_manual->setChecked(!automatic);
    const QString summary = m_controller.localitySummaryLabel();
    m_summary->setText(summary);
    // An empty summary is hidden, otherwise its padding and background would leave a blank
    // coloured strip.
    m_summary->setVisible(automatic && !summary.isEmpty());
    m_fetch->setVisible(automatic);
    m_fetch->setText(AppTranslations::tr(m_controller.isFetchingCoordinates() ? QStringLiteral("config_coords_fetching")
                                                                              : QStringLiteral("config_coords_fetch")));
    // Disabled while a fetch runs, so a second click cannot start another one, and also when the
    // controller has nothing it can look up.
    m_fetch->setEnabled(!m_controller.isFetchingCoordinates() && m_controller.canFetchCoordinates());
}

// Only the narrow class stacks the boxes; the other classes keep them side by side. Changing the
// direction moves the existing widgets, so their contents survive a resize.
void ConfigLocaliteCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    ConfigCard::applyWidthClass(widthClass);
    const bool narrow = widthClass == ConfigScreenMetrics::WidthClass::Narrow;
    m_dropdowns->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_coordinates->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

} // namespace app
