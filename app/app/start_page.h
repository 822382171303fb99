#pragma once
// What the root shows until routed pages exist: the program's name, its version and the
// service address in use.
#include <QtWidgets/QWidget>

class QLabel;

class StartPage : public QWidget {
    Q_OBJECT
public:
    StartPage(QString version, QString baseUrl, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* greetingLabel() const { return greeting_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* serverLabel() const { return server_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString versionText_;
    QString baseUrl_;
    QLabel* title_ = nullptr;
    QLabel* greeting_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* server_ = nullptr;
};
