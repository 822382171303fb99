#pragma once
// A labelled line edit with a line of help and the field's error text under it; optionally a
// password with an eye button that shows and hides it.
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class PrefixLineEdit;

class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    QLineEdit* edit() const;
    PrefixLineEdit* prefixEdit() const { return edit_; }
    QString text() const;
    void setLabel(const QString& label);
    void setPlaceholder(const QString& hint);
    // A line of help under the field ("Kamida 8 ta belgi").
    void setHelp(const QString& help);
    // Shows message under the field (empty: none).
    void setError(const QString& message);
    QString error() const;

    // A password: hidden until the eye button is pressed.
    void makePassword();
    bool isObscured() const;
    void setObscured(bool obscured);
    QToolButton* eyeButton() const { return eye_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeEye();

    QLabel* label_;
    PrefixLineEdit* edit_;
    QLabel* help_;
    QLabel* error_;
    QToolButton* eye_ = nullptr;
};
