#include "app/widgets/searchable_dropdown.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

SearchableDropdown::SearchableDropdown(QString label, QVariant value, QList<Item> items,
                                       std::function<void(const QVariant &)> onChanged, QString hint,
                                       QString searchHint, SearchableDropdownStyle style, QWidget *parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_value(std::move(value))
    , m_items(std::move(items))
    , m_onChanged(std::move(onChanged))
    , m_hint(std::move(hint))
    , m_searchHint(std::move(searchHint))
    , m_style(style)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(m_label);
    caption->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
    column->addWidget(caption);
    auto *box = new QPushButton();
    box->setObjectName(QStringLiteral("searchable_dropdown_box"));
    box->setEnabled(true);
    box->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:1px solid #BDBDBD;border-radius:4px;padding:12px;}"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 0);
    m_text = new QLabel(displayText());
    m_text->setObjectName(QStringLiteral("searchable_dropdown_text"));
    m_text->setStyleSheet(showsHint() && !m_value.isValid() ? QStringLiteral("color:#757575;") : QString());
    row->addWidget(m_text, 1);
    row->addWidget(new QLabel(style == SearchableDropdownStyle::dropdown ? QStringLiteral("▾") : QStringLiteral("🔍")));
    box->setMinimumHeight(44);
    column->addWidget(box);
    connect(box, &QPushButton::clicked, this, &SearchableDropdown::open);
}

QList<SearchableDropdown::Item> SearchableDropdown::filter(const QList<Item> &items, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return items;
    QList<Item> out;
    for (const Item &item : items) {
        if (item.label.toLower().contains(q))
            out.append(item);
    }
    return out;
}

QRect SearchableDropdown::panelGeometry(const QRect &field, const QSize &window)
{
    // 320 high within 200 … H/2; when H/2 is under 200 the half height wins.
    const int half = window.height() / 2;
    const int height = half < 200 ? half : std::clamp(320, 200, half);
    const int left = std::clamp(field.x(), 0, std::max(0, window.width() - 200));
    return QRect(left, field.y() + field.height() + 4, field.width(), height);
}

QString SearchableDropdown::styleName(SearchableDropdownStyle style)
{
    return style == SearchableDropdownStyle::dropdown ? QStringLiteral("SearchableDropdownStyle.dropdown")
                                                      : QStringLiteral("SearchableDropdownStyle.bottomSheet");
}

QString SearchableDropdown::displayText() const
{
    if (!m_value.isValid() || m_items.isEmpty())
        return m_hint;
    for (const Item &item : m_items) {
        if (item.value == m_value)
            return item.label;
    }
    return m_hint;
}

bool SearchableDropdown::showsHint() const
{
    return displayText() == m_hint;
}

void SearchableDropdown::open()
{
    if (m_items.isEmpty())
        return;
    auto *panel = new QDialog(window(), m_style == SearchableDropdownStyle::dropdown ? Qt::Popup : Qt::Dialog);
    panel->setObjectName(QStringLiteral("searchable_dropdown_panel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(panel);
    auto *search = new QLineEdit();
    search->setPlaceholderText(m_searchHint);
    column->addWidget(search);
    auto *list = new QListWidget();
    column->addWidget(list);
    auto *empty = new QLabel(QStringLiteral("Aucun résultat"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#757575;font-size:13px;padding:16px;"));
    column->addWidget(empty);
    const auto fill = [this, list, empty](const QString &query) {
        list->clear();
        const QList<Item> shown = filter(m_items, query);
        for (const Item &item : shown) {
            auto *row = new QListWidgetItem((item.value == m_value ? QStringLiteral("✓ ") : QString()) + item.label);
            row->setData(Qt::UserRole, item.value);
            list->addItem(row);
        }
        list->setVisible(!shown.isEmpty());
        empty->setVisible(shown.isEmpty());
    };
    fill(QString());
    connect(search, &QLineEdit::textChanged, panel, fill);
    connect(list, &QListWidget::itemClicked, panel, [this, panel](QListWidgetItem *row) {
        if (m_onChanged)
            m_onChanged(row->data(Qt::UserRole));
        panel->close();
    });
    const QSize win = window()->size();
    if (m_style == SearchableDropdownStyle::dropdown) {
        const QRect field(mapTo(window(), QPoint(0, 0)), size());
        const QRect g = panelGeometry(field, win);
        panel->setGeometry(QRect(window()->mapToGlobal(g.topLeft()), g.size()));
    } else {
        panel->resize(win.width(), win.height() / 2);
    }
    panel->show();
    search->setFocus();
}

} // namespace app
