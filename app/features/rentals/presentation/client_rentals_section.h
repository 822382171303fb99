#pragma once
// A client's rental agreements on the client page's settlement tab: the document-id filter,
// refresh and create, the band of creates whose answer was lost, the column titles and the whole
// list at once. Opening an agreement or
// creating one reloads the list when the section is still shown on return.
#include "core/state/subscription.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class AppButton;
class ClientRentalsListModel;
class ClientRentalsRowDelegate;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class UnsettledWritesBand;

class ClientRentalsSection : public QWidget {
    Q_OBJECT
public:
    // clientName goes to the add page (empty: none).
    ClientRentalsSection(ProviderContainer& container, qint64 clientId, QString clientName, QWidget* parent = nullptr);
    ~ClientRentalsSection() override;

    // What Enter does: the field's text becomes the filter (trimmed; blank is none).
    void applyFilter();
    // The button at the field's end: applies the text without a filter, else empties the field
    // and drops the filter.
    void pressFilterButton();
    void reload();
    void openRow(int row);
    void create();

    // Whether the filter button clears (a filter is in force) rather than searches.
    bool filterButtonClears() const;
    const QString& clientName() const { return clientName_; }
    QLineEdit* searchField() const { return search_; }
    QAction* filterAction() const { return filterAction_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* createButton() const { return create_; }
    // The creates whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand() const { return band_; }
    QWidget* columnTitles() const { return titles_; }
    ProgressLine* progress() const { return progress_; }
    QStackedWidget* body() const { return body_; }
    ErrorView* errorView() const { return errorView_; }
    QWidget* emptyView() const { return empty_; }
    QLabel* emptyText() const { return emptyText_; }
    QListView* list() const { return list_; }
    ClientRentalsListModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    QString clientName_;

    UnsettledWritesBand* band_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* filterAction_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* create_ = nullptr;
    QWidget* titles_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QListView* list_ = nullptr;
    ClientRentalsListModel* model_ = nullptr;
    ClientRentalsRowDelegate* delegate_ = nullptr;
    Subscriptions subscriptions_;
};

QWidget* buildClientRentalsSection(ProviderContainer& container, qint64 clientId, const QString& clientName,
                                   QWidget* parent);
