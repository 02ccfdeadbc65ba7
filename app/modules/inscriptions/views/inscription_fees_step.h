#pragma once

#include <QWidget>

namespace app {

class InscriptionApiController;

// The fees step of the enrolment form: the fee table with its edit and
// type-change panels, the advance (months or tranches), the payment means
// and the online collection panel. Reads and writes the controller's state.
class InscriptionFeesStep : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionFeesStep(InscriptionApiController *controller, QWidget *parent = nullptr);

    // Shows the controller's current state.
    void refresh();

private:
    InscriptionApiController *m_controller = nullptr;
};

} // namespace app
