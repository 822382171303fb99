#pragma once
// A line edit with a fixed text drawn in front of what is typed ("+998 ") and, optionally, one
// after it (a currency code): neither is part of the value.
#include <QtWidgets/QLineEdit>

class QLabel;

class PrefixLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PrefixLineEdit(QWidget* parent = nullptr);
    void setPrefix(const QString& prefix);
    QString prefix() const;
    void setSuffix(const QString& suffix);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placePrefix();
    QLabel* prefix_;
    QLabel* suffix_ = nullptr;
};

// Marks an input as in error (the style sheet draws its border red) or not.
void setInputError(QWidget* input, bool error);
