#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace app {

class TextController;

// A labelled line of the configuration form bound both ways to a text of
// the controller: the label (a red " *" when required), the field with its
// icon, and the message of its check under it.
class ConfigTextField : public QWidget {
    Q_OBJECT
public:
    ConfigTextField(const QString &objectName, const QString &label, const QString &iconName, TextController *text,
                    bool required = false, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QLabel *errorLabel() const { return m_error; }
    // The translation key shown under the field; none hides it.
    void showError(const std::optional<QString> &key);
    // Every edit goes through `filter(before, after)` first.
    void setInputFilter(std::function<QString(const QString &before, const QString &after)> filter);

private:
    QLineEdit *m_edit;
    QLabel *m_error;
    TextController *m_text;
    QString m_before;
};

} // namespace app
