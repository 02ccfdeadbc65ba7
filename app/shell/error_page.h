#pragma once

#include <QWidget>

namespace app {

// The page of every route name the table does not know.
class ErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(QWidget *parent = nullptr);
    // Where "Retour à l'accueil" leads.
    static QString homeRoute();
};

} // namespace app
