#pragma once
// The returns home: the actions that start a return or a write-off (or, while an operation's
// result is unknown, its status check), the requests exchanged with other businesses and the
// shop's return documents. Opened as the general page, for one warehouse product, or in
// write-off mode, by the query of its location.
#include "core/state/subscription.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class CardFrame;
class NoteBox;
class PageTabBar;
class ProgressLine;
class ProviderContainer;
class QLabel;
class ReturnSummary;
class QListView;
class QStackedWidget;
class QToolButton;
class ReturnErrorBox;
class ReturnPageHeader;
class ReturnsPageRowsModel;
class ReturnsService;
struct RouteMatch;

// What the page's location asks for.
struct ReturnsPageArgs {
    bool writeOff = false;
    std::optional<qint64> productId;
    std::optional<QString> productName;
    std::optional<QString> unit;

    // "writeoff" exactly "1"; "productId" only when it is a decimal integer; name and unit as
    // an HTML form encodes them.
    static ReturnsPageArgs fromMatch(const RouteMatch& match);
    bool operator==(const ReturnsPageArgs&) const = default;
};

class ReturnsPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { actions, requests, history };

    ReturnsPage(ProviderContainer& container, ReturnsPageArgs args, QWidget* parent = nullptr);
    ~ReturnsPage() override;

    const ReturnsPageArgs& args() const { return args_; }
    bool isBusy() const { return loading_ || paging_ || checking_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    int historyPage() const { return historyPage_; }
    int historyLastPage() const { return historyLastPage_; }
    int linkedPage() const { return linkedPage_; }
    int linkedLastPage() const { return linkedLastPage_; }
    // The tabs shown, in order.
    const QList<Tab>& tabs() const { return tabs_; }
    void selectTab(Tab tab);

    // A full load: the stored record, the first history page and the first requests page.
    void reload();
    void loadMoreHistory();
    void loadMoreLinked();
    // Opens the form of a kind with the page's product; the page reloads when it closes.
    void startKind(const QString& kind);
    void openHistoryRow(int row);
    void openLinkedRow(int row);
    // Settles the stored record with the service.
    void checkStatus();
    // Asks, then drops a record the service refused to settle or that cannot be restored.
    void forgetOperation();

    ReturnPageHeader* header() const { return header_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* noPermissionLabel() const { return noPermission_; }
    QWidget* content() const { return content_; }
    PageTabBar* tabBar() const { return tabBar_; }
    ProgressLine* progress() const { return progress_; }
    ReturnErrorBox* errorBox() const { return errorBox_; }
    NoteBox* note() const { return note_; }
    // The card that starts this kind.
    CardFrame* kindCard(const QString& kind) const;
    CardFrame* pendingCard() const { return pendingCard_; }
    // Which operation waits: its kind and counterparty, and what it moves.
    QLabel* pendingWhat() const { return pendingWhat_; }
    ReturnSummary* pendingSummary() const { return pendingSummary_; }
    AppButton* checkButton() const { return check_; }
    QLabel* pendingFailure() const { return pendingFailure_; }
    AppButton* forgetButton() const { return forget_; }
    // The report buttons: sales history, the returns report, the write-offs report.
    QList<AppButton*> reportButtons() const { return reports_; }
    QListView* historyList() const { return historyList_; }
    ReturnsPageRowsModel* historyModel() const { return historyModel_; }
    AppButton* historyMore() const { return historyMore_; }
    QLabel* historyEmpty() const { return historyEmpty_; }
    QListView* linkedList() const { return linkedList_; }
    ReturnsPageRowsModel* linkedModel() const { return linkedModel_; }
    AppButton* linkedMore() const { return linkedMore_; }
    QLabel* linkedEmpty() const { return linkedEmpty_; }

protected:
    void changeEvent(QEvent* event) override;
    // Enter on a list's current row opens it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<ReturnsPage> self, bool more);
    static QCoro::Task<void> runMoreLinked(QPointer<ReturnsPage> self);
    static QCoro::Task<void> runCheck(QPointer<ReturnsPage> self);
    static QCoro::Task<void> runForget(QPointer<ReturnsPage> self);
    static QCoro::Task<void> runOpen(QPointer<ReturnsPage> self, QString location, QVariant extra);

    bool allowed(QStringView kind) const;
    bool canLinked() const;
    void serviceChanged(std::shared_ptr<ReturnsService> service);
    void openReport(const QString& location);
    void rebuildTabs(bool linked);
    void retranslate();
    void render();
    void renderPendingOperation();

    ProviderContainer& container_;
    ReturnsPageArgs args_;
    std::shared_ptr<ReturnsService> service_;
    QMetaObject::Connection pendingWatch_;

    // Busy is any of these: a full load (from creation until the first one ends), a next page,
    // a status check or a forget.
    bool loading_ = true;
    bool paging_ = false;
    bool checking_ = false;
    // Bumped by every full load: what an older load or page brings is stale.
    quint64 generation_ = 0;
    std::optional<QString> errorText_;
    // The status check's refusal that leaves the record only to be forgotten.
    std::optional<QString> checkFailure_;
    int historyPage_ = 1;
    int historyLastPage_ = 1;
    int linkedPage_ = 1;
    int linkedLastPage_ = 1;
    QList<Tab> tabs_;
    std::optional<bool> tabsLinked_;

    ReturnPageHeader* header_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLabel* noPermission_ = nullptr;
    QWidget* content_ = nullptr;
    PageTabBar* tabBar_ = nullptr;
    ProgressLine* progress_ = nullptr;
    ReturnErrorBox* errorBox_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* actionsTab_ = nullptr;
    QWidget* requestsTab_ = nullptr;
    QWidget* historyTab_ = nullptr;
    NoteBox* note_ = nullptr;
    QWidget* cardRow_ = nullptr;
    QList<CardFrame*> kindCards_;
    QList<QLabel*> kindTitles_;
    QList<QLabel*> kindDescriptions_;
    CardFrame* pendingCard_ = nullptr;
    QLabel* pendingText_ = nullptr;
    QLabel* pendingWhat_ = nullptr;
    ReturnSummary* pendingSummary_ = nullptr;
    QString pendingShown_;  // the record's "shown" as last laid out
    AppButton* check_ = nullptr;
    QLabel* pendingFailure_ = nullptr;
    AppButton* forget_ = nullptr;
    QLabel* reportsHeading_ = nullptr;
    QList<AppButton*> reports_;
    QLabel* consent_ = nullptr;
    QListView* linkedList_ = nullptr;
    ReturnsPageRowsModel* linkedModel_ = nullptr;
    QLabel* linkedEmpty_ = nullptr;
    AppButton* linkedMore_ = nullptr;
    QWidget* historyHead_ = nullptr;
    QStackedWidget* historyBody_ = nullptr;
    QListView* historyList_ = nullptr;
    ReturnsPageRowsModel* historyModel_ = nullptr;
    QLabel* historyEmpty_ = nullptr;
    AppButton* historyMore_ = nullptr;
    Subscriptions subscriptions_;
};

QWidget* buildReturnsPage(ProviderContainer& container, const RouteMatch& match);
