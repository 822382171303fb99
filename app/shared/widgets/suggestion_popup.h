#pragma once
// The list of suggestions a text field offers while it is typed into: one painted widget over
// the window, under the field (above it when there is more room there), never focused, so the
// typing stays in the field. The field decides what is offered and when, and which keys move the
// highlight; the list shows the entries, scrolls within the room it gets, follows the field when
// a layout or a scroll area moves it, and reports the entry clicked.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

struct SuggestionEntry {
    QString title;
    // A second, smaller line in the muted colour.
    std::optional<QString> subtitle;
    // A short muted text at the right end (a price).
    std::optional<QString> trailing;
    bool strongTitle = false;
    bool operator==(const SuggestionEntry&) const = default;
};

class SuggestionPopup : public QWidget {
    Q_OBJECT
public:
    // A child of the field's window; the field deletes it when it goes.
    SuggestionPopup(QWidget* field, int maxWidth, int maxHeight);
    ~SuggestionPopup() override;

    // The highlight goes to the first entry.
    void setEntries(QList<SuggestionEntry> entries);
    const QList<SuggestionEntry>& entries() const { return entries_; }
    int highlighted() const { return highlighted_; }
    void setHighlighted(int row);
    // One step down (1) or up (-1), round the list.
    void moveHighlight(int step);

    // Placed at the field, shown and raised over the window.
    void open();
    void dismiss();
    bool isOpen() const { return isVisible(); }

signals:
    void picked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight() const;
    int rowTop(int row) const;
    int rowAt(int y) const;
    void scrollTo(int offset);
    void ensureVisible(int row);
    void place();
    void watchField(bool watch);

    QPointer<QWidget> field_;
    int maxWidth_;
    int maxHeight_;
    QList<SuggestionEntry> entries_;
    int highlighted_ = -1;
    int offset_ = 0;
};
