#pragma once

#include <QVariantMap>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QPushButton;

namespace app {

class DebouncedSearchField;

// The bar above a list: an optional debounced search and choice filters,
// with a button that resets them. Every change reports all values at once
// (`filtersChanged`); the search text is under the key "search". Below the
// tablet width the controls stack.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        QVariant value;
    };

    explicit FilterBar(QWidget *parent = nullptr);

    // Adds the search field (once) with its debounce delay.
    DebouncedSearchField *addSearch(const QString &placeholder, int delayMs = 350);
    // A choice filter; its first choice is the reset value ("Tous").
    QComboBox *addChoice(const QString &key, const QList<Choice> &choices);

    QVariantMap values() const;
    // Back to the first choices and an empty search; reports once.
    void reset();

    DebouncedSearchField *searchField() const { return m_search; }
    QPushButton *resetButton() const { return m_reset; }

Q_SIGNALS:
    void filtersChanged(const QVariantMap &values);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed();
    void applyStyle();

    QBoxLayout *m_row;
    DebouncedSearchField *m_search = nullptr;
    QList<QPair<QString, QComboBox *>> m_choices;
    QPushButton *m_reset;
    bool m_resetting = false;
};

} // namespace app
