#pragma once
// The debtors page of the home tabs: the header with the shop's total debt and its actions,
// the banners, the folder bar, the toolbar (search, sort pills, directory mode, filter) and one
// of the two debtor lists. It drives the debtors state; the loaders do the calls.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/debtors/debtors_controller.h"

#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class BarcodeScannerListener;
class DirectoryDebtorsList;
class FolderTabsBar;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class RecentDebtorsList;

// A filter counts when the view has a date window or the query a server sort, a flag or an
// amount bound; search and folder do not.
bool isDebtorFilterActive(const DebtorsQuery& query, const DebtorsView& view);

// "Mijozlar qarzi: 1 200 000 UZS" in a pill; nothing until a total is at hand. A reload keeps
// the last total.
class TotalDebtCard : public QWidget {
    Q_OBJECT
public:
    explicit TotalDebtCard(ProviderContainer& container, QWidget* parent = nullptr);
    ~TotalDebtCard() override;

    // The amounts shown, each with its currency; empty while nothing is shown.
    QString amountText() const { return amount_; }
    QString labelText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    Subscriptions subs_;
    QString amount_;
};

class DebtorsToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDebounceMs = 400;

    explicit DebtorsToolbar(ProviderContainer& container, QWidget* parent = nullptr);
    ~DebtorsToolbar() override;

    QLineEdit* searchField() const { return search_; }
    bool isSearchPending() const { return debounce_.active(); }
    // "activity", "deadline" or "amount".
    AppButton* sortPill(const QString& key) const;
    AppButton* directoryChip() const { return directory_; }
    AppButton* filterButton() const { return filter_; }
    QWidget* filterDot() const { return dot_; }
    AppButton* clearButton() const { return clear_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // A short window's toolbar: a narrower search; glyphsOnly: the filter button as its icon.
    void setCompact(bool compact, bool glyphsOnly);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextEdited();
    void refresh();
    void retranslate();

    ProviderContainer& container_;
    Subscriptions subs_;
    Timer debounce_;
    bool clearing_ = false;
    bool compact_ = false;  // the filter button shows its glyph alone
    QLineEdit* search_;
    AppButton* activity_;
    AppButton* deadline_;
    AppButton* amount_;
    AppButton* directory_;
    AppButton* filter_;
    QWidget* dot_;
    AppButton* clear_;
};

class DebtorsPage : public QWidget {
    Q_OBJECT
public:
    // Below this height the page folds what sits above the list, so that it keeps eight rows.
    static constexpr int compactBelowHeight = 740;
    // A short page at least this wide keeps the words on its quick and filter buttons.
    static constexpr int wordsFromWidth = 1100;

    // title: shown at the head of the header row (the home tabs' switch).
    DebtorsPage(ProviderContainer& container, QWidget* title, QWidget* parent = nullptr);
    ~DebtorsPage() override;

    QWidget* title() const { return title_; }
    TotalDebtCard* totalCard() const { return total_; }
    QToolButton* qrButton() const { return qr_; }
    QToolButton* exportButton() const { return export_; }
    // Opens the clients page, where clients are also imported.
    QToolButton* clientsButton() const { return clients_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* quickButton() const { return quick_; }
    FolderTabsBar* folderBar() const { return folders_; }
    DebtorsToolbar* toolbar() const { return toolbar_; }
    QLabel* countLabel() const { return count_; }
    // Exactly one of the two is there.
    RecentDebtorsList* recentList() const { return recent_; }
    DirectoryDebtorsList* directoryList() const { return directory_; }
    BarcodeScannerListener* scanner() const { return scanner_; }
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshShop();
    void refreshRights();
    void refreshCount();
    void showList();
    void retranslate();
    void applySavedFilter();
    void applyOpeningFilter();
    void releaseList();
    void setCompact(bool compact, bool glyphsOnly);
    void applyCompact();

    ProviderContainer& container_;
    Subscriptions subs_;
    bool holding_ = false;
    bool openingFilterRead_ = false;
    QWidget* title_;
    TotalDebtCard* total_;
    QToolButton* qr_;
    QToolButton* export_;
    QToolButton* clients_;
    QToolButton* refresh_;
    AppButton* quick_;
    FolderTabsBar* folders_;
    QWidget* pending_ = nullptr;
    QWidget* pendingPill_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool compact_ = false;
    bool glyphsOnly_ = false;
    DebtorsToolbar* toolbar_;
    QLabel* count_;
    QVBoxLayout* listBox_;
    RecentDebtorsList* recent_ = nullptr;
    DirectoryDebtorsList* directory_ = nullptr;
    BarcodeScannerListener* scanner_;
};
