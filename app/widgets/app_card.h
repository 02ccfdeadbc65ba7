#pragma once

#include <QFrame>

class QVBoxLayout;

namespace app {

// A rounded surface with a hairline border that groups content; its colours
// follow the theme tokens.
class AppCard : public QFrame {
    Q_OBJECT
public:
    explicit AppCard(QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    // A tinted card (a highlighted total, a selected choice).
    void setTinted(bool tinted);
    bool isTinted() const { return m_tinted; }

private:
    void applyStyle();

    QVBoxLayout *m_layout;
    bool m_tinted = false;
};

} // namespace app
