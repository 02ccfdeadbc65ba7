#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

// The configuration screen's form: every checked field of its cards, asked
// at once when the screen submits. A field that is hidden (a section
// switched off) is not asked.
class ConfigAppForm : public QObject {
    Q_OBJECT
public:
    explicit ConfigAppForm(QObject *parent = nullptr);

    // `check` answers the key of its message, or none; `show` puts it under
    // the field.
    void add(QWidget *field, std::function<std::optional<QString>()> check,
             std::function<void(const std::optional<QString> &)> show);
    // Shows every field's message; true when none has one.
    bool validate();

private:
    struct Entry {
        QPointer<QWidget> field;
        std::function<std::optional<QString>()> check;
        std::function<void(const std::optional<QString> &)> show;
    };
    QList<Entry> m_entries;
};

} // namespace app
