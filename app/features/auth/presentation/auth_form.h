#pragma once
// What the four auth pages share: their labelled fields and texts.
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include <optional>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class PrefixLineEdit;

namespace authform {
// The page title (28 px, semi-bold).
QLabel* title(QWidget* parent);
// A line of plain text in the given size, in the hint colour when secondary.
QLabel* line(QWidget* parent, int pixelSize, bool secondary);
// The red error text above a page's button (hidden while empty).
QLabel* errorLine(QWidget* parent);
void setError(QLabel* label, const std::optional<QString>& text);
// Whether the theme in force changed (palette or application style sheet).
bool isThemeChange(const QEvent* event);
// A glyph of the icon font as an icon for a button.
QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& colour);
}  // namespace authform

// A label, a line edit and the field's error text under it.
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
    void changeEvent(QEvent* event) override;

private:
    void placeEye();
    void restyle();

    QLabel* label_;
    PrefixLineEdit* edit_;
    QLabel* help_;
    QLabel* error_;
    QToolButton* eye_ = nullptr;
};
