#pragma once
// The warehouse texts that take parameters, worded alike on every screen, and the title row of
// the warehouse dialogs.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

struct SkladText {
    bool ru = false;

    // The current interface language.
    static SkladText of();
    QString pick(QStringView uz, QStringView russian) const { return (ru ? russian : uz).toString(); }

    QString productSelectCount(qint64 n) const;
    QString statProductsCount(qint64 n) const;
    QString productFolderDeleteConfirm(const QString& name) const;
    QString skladPageOf(qint64 page, qint64 last) const;
};

// The title (18, semibold), an optional muted subtitle under it, and a close button that
// dismisses the dialog.
class SkladDialogTitle : public QWidget {
    Q_OBJECT
public:
    explicit SkladDialogTitle(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle = {});
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QToolButton* closeButton() const { return close_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QToolButton* close_;
};
