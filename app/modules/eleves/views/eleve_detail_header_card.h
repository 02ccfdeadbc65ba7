#pragma once

#include <QColor>
#include <QFrame>
#include <QVariantMap>

#include <optional>

class QLabel;
class QToolButton;

namespace app {

class AuthCachedElevePhoto;

// The top of the student page: an accent strip, the back control, the
// photo (or the initial) with the camera badge, the name in capitals and
// the status, matricule and class chips.
class EleveDetailHeaderCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 72;

    // `photoActions`: the camera badge shows (not for a parent).
    EleveDetailHeaderCard(const QVariantMap &eleve, const QColor &accent, bool photoActions, QWidget *parent = nullptr);

    // The authenticated photo address: only for a student the back end
    // knows (a positive whole id) with a photo named, so the session's
    // token never goes with another address.
    static std::optional<QString> photoAddressOf(const QVariantMap &eleve);

    QString nameText() const;
    QStringList chipTexts() const;
    bool showsPhoto() const { return m_photo != nullptr; }
    QToolButton *cameraBadge() const { return m_camera; }
    QToolButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();
    // The photo was tapped (only with a photo).
    void photoTapped();
    void cameraTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildAvatar(const QVariantMap &eleve, bool photoActions);
    QWidget *chip(const QString &icon, const QString &text, const QColor &fg, const QColor &bg);

    QColor m_accent;
    QLabel *m_name = nullptr;
    QStringList m_chipTexts;
    AuthCachedElevePhoto *m_photo = nullptr;
    QToolButton *m_camera = nullptr;
    QToolButton *m_back = nullptr;
};

} // namespace app
