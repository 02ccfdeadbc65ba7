#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;

namespace app {

// One on/off filter of the students list (has a photo, incomplete file) in
// one of its two forms: a full-width tile with a title and a hint, or a
// small labelled switch with the hint as its tooltip.
class EleveFilterSwitch : public QFrame
{
    Q_OBJECT
public:
    enum class Form { Tile, Compact };

    EleveFilterSwitch(Form form, const QString &icon, const QString &titleKey, const QString &hintKey,
                      const QString &shortKey, const QString &name, QWidget *parent = nullptr);

    Form form() const { return m_form; }
    void setOn(bool on);
    bool isOn() const;
    QCheckBox *toggle() const { return m_toggle; }
    QLabel *titleLabel() const { return m_title; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyStyle();

    Form m_form;
    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QCheckBox *m_toggle = nullptr;
};

} // namespace app
