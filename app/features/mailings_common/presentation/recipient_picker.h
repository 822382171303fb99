#pragma once
// The recipients' half of the create-mailing dialogs: a search over the shop's clients, the quick
// selections (everybody, debtors, creditors), a clear button and the list with a tick box per
// client, its phone and balances. The picker keeps only the search text: the dialog owns the
// selection, passes it in and gets every change as a new list through onChanged.
#include "features/mailings_common/data/mailing_common.h"
#include "features/mailings_common/presentation/mailing_widgets.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class QAction;
class QLineEdit;
class QStackedWidget;
class Spinner;

namespace mailings {

// Distinct client ids in the order they were chosen.
using RecipientIds = QList<qint64>;
using ClientTest = std::function<bool(const MailingClient&)>;

// The clients that match the search text (trimmed, lower-cased) by name or phone, in their
// order; a blank search matches all.
QList<MailingClient> filterRecipients(const QList<MailingClient>& clients, const QString& search);
// The selection with id added at the end, or taken out when it was there.
RecipientIds toggledRecipient(RecipientIds ids, qint64 id);

// The clients that match the search, with their tick state.
class RecipientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ClientIdRole = Qt::UserRole + 1,
        PhoneRole,
        // A second line under the name: a phone or a balance line to show.
        TwoLineRole,
    };

    explicit RecipientListModel(QObject* parent = nullptr);

    void setClients(QList<MailingClient> clients);
    void setSearch(const QString& search);
    void setSelectedIds(const RecipientIds& ids);

    const QList<MailingClient>& clients() const { return clients_; }
    const MailingClient& clientAt(int row) const;
    // The balance lines of a shown row, worked out when it is first painted.
    const std::optional<QList<BalanceLine>>& linesAt(int row) const;
    bool isSelected(qint64 id) const { return selected_.contains(id); }
    QList<MailingClient> shownClients() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Entry {
        QString name;   // lower-cased, for the search
        QString phone;  // lower-cased; empty without one
        bool twoLine = false;
    };
    void refilter();

    QList<MailingClient> clients_;
    QList<Entry> entries_;
    QList<int> shown_;  // indexes into clients_
    mutable QHash<int, std::optional<QList<BalanceLine>>> lines_;
    QString search_;
    QSet<qint64> selected_;
};

// One compact row: the tick box in the primary colour, the name, and under it (when there is
// one) the phone at the start and the balance lines at the end.
class RecipientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int oneLineHeight = 44;
    static constexpr int twoLineHeight = 58;

    RecipientRowDelegate(RecipientListModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RecipientListModel* model_;
};

// The list: a click on a row or Space on the current one asks for its toggle.
class RecipientListView : public QListView {
    Q_OBJECT
public:
    explicit RecipientListView(QWidget* parent = nullptr);

signals:
    void toggleRequested(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A quick selection: its icon and caption in its colour on a light tint of it.
class QuickSelectChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickSelectChip(char16_t glyph, std::function<QColor()> color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    std::function<QColor()> color_;
};

class RecipientPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ClientTest debtorTest;
        ClientTest creditorTest;
        std::optional<QString> creditorsLabel;
        // Shown between the search and the quick selections; the picker takes it.
        QWidget* folderChips = nullptr;
    };

    RecipientPicker(QList<MailingClient> clients, bool loading, RecipientIds selectedIds,
                    std::function<void(RecipientIds)> onChanged, Options options, QWidget* parent = nullptr);

    // What the dialog passes on each of its changes; the search text stays.
    void setClients(QList<MailingClient> clients);
    void setLoading(bool loading);
    void setSelectedIds(RecipientIds ids);

    QString searchText() const { return search_; }
    // The clients the search leaves.
    QList<MailingClient> filtered() const;
    const RecipientIds& selectedIds() const { return selected_; }

    QLineEdit* searchField() const { return searchField_; }
    QAction* searchClearAction() const { return searchClear_; }
    QuickSelectChip* allChip() const { return all_; }
    QuickSelectChip* debtorsChip() const { return debtors_; }
    QuickSelectChip* creditorsChip() const { return creditors_; }
    AppButton* clearButton() const { return clear_; }
    RecipientListView* listView() const { return list_; }
    RecipientListModel* model() const { return model_; }
    EmptyText* emptyText() const { return empty_; }
    Spinner* spinner() const { return spinner_; }
    // The list, the empty text or the spinner, whichever shows.
    QWidget* shownBody() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void choose(const ClientTest& test);
    void toggle(const QModelIndex& index);

    QList<MailingClient> clients_;
    bool loading_ = false;
    RecipientIds selected_;
    std::function<void(RecipientIds)> onChanged_;
    Options options_;
    QString search_;

    QLineEdit* searchField_ = nullptr;
    QAction* searchIcon_ = nullptr;
    QAction* searchClear_ = nullptr;
    QuickSelectChip* all_ = nullptr;
    QuickSelectChip* debtors_ = nullptr;
    QuickSelectChip* creditors_ = nullptr;
    AppButton* clear_ = nullptr;
    QStackedWidget* body_ = nullptr;
    RecipientListView* list_ = nullptr;
    RecipientListModel* model_ = nullptr;
    EmptyText* empty_ = nullptr;
    Spinner* spinner_ = nullptr;
};

}  // namespace mailings
