#pragma once

#include <QWidget>

class QLineEdit;
class QTimer;
class QToolButton;

namespace app {

// A search box that reports its text once typing pauses for the given
// delay: a burst of keystrokes gives one search. Enter and the clear button
// report at once. The same text is not reported twice in a row.
class DebouncedSearchField : public QWidget {
    Q_OBJECT
public:
    explicit DebouncedSearchField(int delayMs = 350, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }
    int delay() const { return m_delayMs; }
    void setDelay(int delayMs);
    void setPlaceholderText(const QString &text);
    // The text, trimmed.
    QString query() const;
    // Sets the text without reporting it (a restored filter).
    void setQuery(const QString &text);
    bool isPending() const;

Q_SIGNALS:
    void searchChanged(const QString &query);

private:
    void report();
    void applyStyle();

    QLineEdit *m_edit;
    QToolButton *m_clear;
    QTimer *m_timer;
    int m_delayMs;
    QString m_reported;
};

} // namespace app
