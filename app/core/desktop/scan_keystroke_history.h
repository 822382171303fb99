#pragma once
// A scanner's keys reach the focused text field as well as the scanner listener: by the code's
// Enter a quantity "2" reads "24780001234567", and a number check passes it. The history keeps
// the text each line edit of a page held before its latest key presses, so that the page that
// takes the code can put the field back as it was before the burst.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class QLineEdit;
class QWidget;

class ScanKeystrokeHistory : public QObject {
public:
    // Watches the line edits under scope (and is deleted with it).
    explicit ScanKeystrokeHistory(QWidget* scope);
    ~ScanKeystrokeHistory() override;

    // The edit's text before its last n character keys; none when it took fewer.
    std::optional<QString> before(const QLineEdit* edit, int n) const;

    // The focused line edit under the scope goes back to its text before the code's keys, as an
    // edit of the user's (textEdited follows, so whoever keeps the field's value takes it). The
    // field put back, or null when none was.
    QLineEdit* restoreFocused(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointer<QLineEdit> edit;
        QString before;
    };

    QPointer<QWidget> scope_;
    QList<Press> presses_;  // the latest first-deliveries of character keys, oldest first
};
