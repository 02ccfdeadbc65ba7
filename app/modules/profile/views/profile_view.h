/*
 * Declares the profile page as one widget. Its text and photo rules are static functions, so they
 * can be called without a widget, while most parts of the page are held as pointers that start
 * null.
 */
#pragma once

#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class ProfileController;
struct User;

// "/profile": the hero card (avatar, name, role, school details, sign-out),
// the personal fields, the password card and the pending-changes notice.
class ProfileView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileView(ProfileController *controller = nullptr, QWidget *parent = nullptr);

    static QString roleDisplay(const User &user);
    static QString initials(const User &user);
    static QString apiOrigin(const QString &baseUrl);
    // None when the initials avatar is to be shown.
    static std::optional<QString> resolveProfilePhotoUrl(const std::optional<QString> &photo,
                                                         const QString &origin);

    bool isWideLayout() const;
    // Null until a banner has been assigned, so callers must test it.
    QWidget *pendingBanner() const { return m_banner; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshForm();
    void refreshAvatar();
    void applyWidth();
    QWidget *buildHero(const User &user);
    QWidget *buildForm();
    QWidget *buildPassword();
    void openSheet(bool canRemove);

    ProfileController *m_controller;
    // A default QColor is invalid, so there is no usable colour here until one is set.
    QColor m_accent;
    // Has no default, unlike the widget pointers below, so the constructor must set it before
    // anything reads it.
    QStackedWidget *m_states;
    QWidget *m_content = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_avatar = nullptr;
    QList<QPushButton *> m_photoButtons;
    QList<QWidget *> m_editable;
    QList<QBoxLayout *> m_pairs;
    QComboBox *m_genre = nullptr;
    QPushButton *m_edit = nullptr;
    QWidget *m_editButtons = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_changePassword = nullptr;
};

} // namespace app
