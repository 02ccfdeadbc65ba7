#pragma once

#include <QLineEdit>

#include <functional>

namespace app {

// The colour text field of the format toolbar: "#", 0-9, A-F and a-f, at
// most seven characters; Enter applies "#RRGGBB" (capitals, "#" put in front)
// and leaves any other text as typed. A new colour given replaces the text
// unless it shows the same colour in another case.
class EnteteRecuHexField : public QLineEdit
{
    Q_OBJECT
public:
    explicit EnteteRecuHexField(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    void setColorText(const QString &color);
    // What Enter sends for a typed text; empty when it is no colour.
    static QString committedColor(const QString &typed);

private:
    void commit();

    std::function<void(const QString &)> m_onChanged;
};

} // namespace app
