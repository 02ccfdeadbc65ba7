#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace app {

class TextController;

// Six boxes for a one-time code: focus moves on as digits are typed and
// back as they are deleted, a pasted code is spread over the boxes, the
// code is mirrored into the caller's controller.
class OtpInputField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLength = 6;

    OtpInputField(TextController *controller, std::function<void(const QString &)> onCompleted,
                  double fieldHeight = 55, bool autoFocus = true, QWidget *parent = nullptr);
    ~OtpInputField() override;

    // Box width for an available width: (A − 40) / 6, at most 60.
    static double boxWidth(double available);
    QLineEdit *box(int index) const { return m_boxes.value(index); }
    QStringList values() const { return m_values; }
    // What box `index` (0-based) receives, as a change of its text.
    void boxTextChanged(int index, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyDigits(const QString &text, int start);
    void updateControllerFromFields();
    void updateFieldsFromController();
    void setBox(int index, const QString &text);
    void focusBox(int index);
    void clearFocus();
    void restyle();

    QPointer<TextController> m_controller;
    std::function<void(const QString &)> m_onCompleted;
    double m_height;
    bool m_autoFocus;
    QList<QLineEdit *> m_boxes;
    QStringList m_values;
    bool m_applying = false;
    bool m_settingBox = false;
};

} // namespace app
