#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QIcon;
class QLabel;
class QPushButton;

namespace app {

enum class SearchableDropdownStyle { dropdown, bottomSheet };

// A field that picks one item of a long list through a search box. Items
// are given by their labels and values; the caller keeps the value.
class SearchableDropdown : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString label;
        QVariant value;
    };

    SearchableDropdown(QString label, QVariant value, QList<Item> items, std::function<void(const QVariant &)> onChanged,
                       QString hint, QString searchHint, SearchableDropdownStyle style, QWidget *parent = nullptr);

    // Items whose label, lower-cased, contains the trimmed, lower-cased query.
    static QList<Item> filter(const QList<Item> &items, const QString &query);
    // The panel under a field at (x, y) of size (w, h) in a window W × H.
    static QRect panelGeometry(const QRect &field, const QSize &window);
    static QString styleName(SearchableDropdownStyle style);

    QString displayText() const;
    bool showsHint() const;
    // A tap on the field: the anchored panel or the sheet; nothing with no items.
    void open();

private:
    void showDropdownMenu();
    void showSearchSheet();
    QWidget *buildSearchList(bool compact, std::function<void(const QVariant &)> onPick);
    static QIcon checkMark(int size, const QColor &color);
    static QIcon magnifier(int size, const QColor &color);

    QString m_label;
    QVariant m_value;
    QList<Item> m_items;
    std::function<void(const QVariant &)> m_onChanged;
    QString m_hint;
    QString m_searchHint;
    SearchableDropdownStyle m_style;
    QLabel *m_text = nullptr;
    QPushButton *m_box = nullptr;
};

} // namespace app
