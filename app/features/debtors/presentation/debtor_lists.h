#pragma once
// The two lists of the debtors page: the recent list (one server page, ordered by the view,
// with its pager) and the alphabetical directory (every client at once, filtered here). Both are
// one list view over a model of rows that a delegate paints, so only the rows on screen cost
// anything, and a reload updates the model in place: the view and its scroll position stay.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/presentation/debtor_list_model.h"
#include "features/debtors/presentation/debtor_row_delegate.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QColor>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>
#include <utility>

class ErrorView;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class Spinner;

namespace debtorlist {

// The balance a row shows: the preferred currency's when the client has several, else the
// row's own; the second line is another visible currency, preferably not zero.
struct ShownBalance {
    QString amount;
    std::optional<QString> currency;
    std::optional<QString> instalment;
    std::optional<DebtorBalance> secondary;
};
ShownBalance shownBalance(const Debtor& row, const std::optional<QString>& fallbackCurrency);

// The balance's colour: the error colour while the client owes, green for a prepayment.
QColor amountColor(const QString& amount);

// The due-date chip: overdue days win; else the days to the nearest deadline, counted between
// local calendar days. None: nothing is shown.
struct DeadlineLook {
    int days = 0;
    QColor color;
};
std::optional<DeadlineLook> deadlineLook(std::optional<qint64> overdueDays, const std::optional<QDateTime>& deadline,
                                         const QDate& today);
QString deadlineText(int days);

// The directory's rows for the query (filtered here: the directory call sends only the folder)
// and the view (its sort, without the date window; else alphabetical).
QList<Debtor> directoryRows(const QList<Debtor>& rows, const DebtorsQuery& query, const DebtorsView& view);
// The last action's date: the action, the row's date, else the last purchase.
std::optional<QDateTime> lastActionDate(const Debtor& row);

// The room a row (and the table header) leaves on each side of its cells.
inline constexpr int sidePadding = 16;

// The cells of a row (and of the table header) inside its rectangle, by the columns' weights.
struct Columns {
    QRect check, name, phone, amount, deadline, last;
};
Columns columnsIn(const QRect& rect);

// The balance lines a row shows: the amount, the second currency, the instalment.
struct AmountLine {
    QString text;
    QFont font;
    QColor color;
};
QList<AmountLine> amountLines(const Debtor& row, const std::optional<QString>& fallbackCurrency);
// Where the lines are drawn: the amount column, widened to the left over the phone (which
// gives way) when a line is longer: an amount is never cut.
QRect amountRect(const Columns& c, const QList<AmountLine>& lines);

}  // namespace debtorlist

// The list view: a click on the check box (or anywhere while rows are selected) toggles the
// row, a long press toggles it, a click elsewhere opens it, the right button asks for its menu.
class DebtorListView : public QListView {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    DebtorListView(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtorListView() override;

    DebtorListModel* listModel() const { return model_; }
    DebtorRowDelegate* rowDelegate() const { return delegate_; }
    // The model's new rows; the scroll position stays where it was.
    void showRows(QList<Debtor> rows, bool letterHeaders, std::optional<QString> fallbackCurrency = std::nullopt);
    QRect itemRect(int item) const { return visualRect(model_->index(item)); }
    // How many rows were painted since the last call (only those on screen are).
    int takePaintedCount();

signals:
    void openRequested(qint64 id, std::optional<QString> name, std::optional<QString> phone);
    void toggleRequested(qint64 id);
    void menuRequested(qint64 id, QString name, QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void syncSelection();

    ProviderContainer& container_;
    DebtorListModel* model_;
    DebtorRowDelegate* delegate_;
    Subscriptions subs_;
    Timer longPress_;
    Timer fadeFrames_;
    std::optional<qint64> pressedId_;
    bool pressConsumed_ = false;
};

// Select-all and the column titles, or the selection bar while rows are selected.
class DebtorsTableHeader : public QWidget {
    Q_OBJECT
public:
    DebtorsTableHeader(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtorsTableHeader() override;

    // The ids of the rows shown below.
    void setShownIds(QList<qint64> ids);
    // The width the rows lack on the right (the list's scroll bar), so the titles stay over
    // their columns.
    void setRightInset(int inset);
    QCheckBox* selectAll() const { return check_; }
    QWidget* selectionBar() const { return bar_; }
    QList<QLabel*> titles() const { return {titles_.begin(), titles_.end()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void place();

    ProviderContainer& container_;
    QList<qint64> shown_;
    int inset_ = 0;
    QCheckBox* check_;
    std::array<QLabel*, 5> titles_{};
    QWidget* bar_;
    Subscriptions subs_;
};

// First, previous, "page / last", next, last.
class DebtorsPager : public QWidget {
    Q_OBJECT
public:
    DebtorsPager(ProviderContainer& container, QWidget* parent = nullptr);
    void setPaginator(const Paginator& page);

    QToolButton* firstButton() const { return first_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* lastButton() const { return last_; }
    QLabel* pageLabel() const { return label_; }

private:
    ProviderContainer& container_;
    Paginator page_;
    QToolButton* first_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* last_;
    QLabel* label_;
};

// A thin strip that runs while a page already shown reloads.
class ReloadStrip : public QWidget {
    Q_OBJECT
public:
    explicit ReloadStrip(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool isRunning() const { return running_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool running_ = false;
    Timer frames_;
};

// What both lists share: a card with the header, the body (rows, empty text, error, spinner)
// and a footer.
class DebtorsListCard : public QWidget {
    Q_OBJECT
public:
    DebtorsListCard(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtorsListCard() override;

    DebtorListView* view() const { return view_; }
    DebtorsTableHeader* header() const { return header_; }
    ReloadStrip* reloadStrip() const { return strip_; }
    ErrorView* errorView() const { return error_; }
    QLabel* emptyLabel() const { return empty_; }
    Spinner* spinner() const { return spinner_; }
    // The body shown: "rows", "empty", "error" or "loading".
    QString bodyState() const;
    // A short window's card: a lower header, rows and footer.
    virtual void setCompact(bool compact);

protected:
    enum class Body { rows, empty, error, loading };
    void showBody(Body body);
    QWidget* footer() const { return footer_; }
    void openMenu(qint64 id, const QString& name, QPoint globalPos);

    ProviderContainer& container_;
    Subscriptions subs_;

private:
    DebtorsTableHeader* header_;
    ReloadStrip* strip_;
    QStackedWidget* body_;
    DebtorListView* view_;
    QLabel* empty_;
    ErrorView* error_;
    Spinner* spinner_;
    QWidget* footer_;
};

// The server's page of debtors in the view's order, with the pager.
class RecentDebtorsList : public DebtorsListCard {
    Q_OBJECT
public:
    explicit RecentDebtorsList(ProviderContainer& container, QWidget* parent = nullptr);
    DebtorsPager* pager() const { return pager_; }
    void setCompact(bool compact) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    DebtorsPager* pager_;
};

// Every client of the shop or folder, filtered and ordered here, with the count under it.
class DirectoryDebtorsList : public DebtorsListCard {
    Q_OBJECT
public:
    explicit DirectoryDebtorsList(ProviderContainer& container, QWidget* parent = nullptr);
    QLabel* countLabel() const { return count_; }
    void setCompact(bool compact) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    QLabel* count_;
};
