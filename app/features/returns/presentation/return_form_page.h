/*
 * Declares the page widget that joins one ReturnFormState to the widgets drawing it. Choices and
 * typed values lead from the chooser to the editor and on to the preview section, and the public
 * accessors hand out the state and the widgets so that tests can drive and read each stage.
 * Sections come and go with the kind and the chosen source, which is why several of the pointers
 * can be null while the page is alive.
 */
#pragma once
// The form of a customer return, a supplier return or a write-off: choose the source document
// (or the product), type the quantities, see what the service works out, confirm. The page
// shows ReturnFormState and nothing of its own; while a request runs every control is off and
// the page may not be left.
#include "core/state/subscription.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "features/returns/returns_routes.h"
#include "router/back_request.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

// Forward declarations are enough here because the class only keeps pointers to these types; a
// file that calls into one of them has to include its full header itself.
class AppButton;
class ProgressLine;
class ProviderContainer;
class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class ReturnErrorBox;
class ReturnFormDirectionCard;
class ReturnFormLineCard;
class ReturnFormRowsModel;
class ReturnFormState;
class ReturnPageHeader;
class ReturnSummary;
class TextField;
struct RouteMatch;

QWidget* buildReturnFormPage(ProviderContainer& container, const RouteMatch& match);

// QWidget has to stay the first base: moc requires the QObject side of a multiple inheritance to
// come first, and BackRequestHandler is the plain interface added beside it.
class ReturnFormPage : public QWidget, public BackRequestHandler {
    Q_OBJECT
public:
    // The kind is one of customer_return, supplier_return or write_off. Empty args open the list
    // to choose from. A product in args goes straight to the editor for a write-off, but only
    // narrows the list of documents for a return.
    ReturnFormPage(ProviderContainer& container, QString kind, ReturnFormArgs args, QWidget* parent = nullptr);
    // The page may be destroyed while a request is still running; the answer that arrives later
    // must then cause no navigation and no toast.
    ~ReturnFormPage() override;

    // The window's back: refused while a request runs.
    void handleBackRequest() override;

    ReturnFormState* state() const { return state_; }
    ReturnPageHeader* header() const { return header_; }
    ProgressLine* progress() const { return progress_; }
    QLabel* deniedLabel() const { return denied_; }
    QScrollArea* scroll() const { return scroll_; }
    QWidget* content() const { return column_; }
    // Null while no error is shown.
    ReturnErrorBox* errorBox() const { return errorBox_; }
    // Null for a write-off opened from a product, so check it before use.
    ReturnFormDirectionCard* directionCard() const { return direction_; }

    QWidget* chooser() const { return chooser_; }
    QLabel* chooserHeading() const { return chooserHeading_; }
    TextField* searchField() const { return search_; }
    AppButton* searchButton() const { return searchButton_; }
    QListView* list() const { return list_; }
    ReturnFormRowsModel* model() const { return model_; }
    QWidget* emptyView() const { return empty_; }
    AppButton* moreButton() const { return more_; }

    QWidget* editor() const { return editor_; }
    QLabel* sourceHeading() const { return sourceHeading_; }
    // Null when the write-off product was handed over in the args, since there is then no list to
    // go back to.
    AppButton* changeSourceButton() const { return changeSource_; }
    // Null when the linked source has a single invoice; the state then already holds that
    // invoice's id and nothing is left to pick.
    QComboBox* invoiceBox() const { return invoice_; }
    QLabel* invoiceError() const { return invoiceError_; }
    TextField* writeOffQuantityField() const { return writeOffQuantity_; }
    // The list is a copy but the cards are the page's own. Choosing another source starts the
    // lines over, so ask again afterwards instead of keeping an old list.
    QList<ReturnFormLineCard*> lineCards() const { return lineCards_; }
    QPlainTextEdit* reasonEdit() const { return reason_; }
    QLabel* reasonError() const { return reasonError_; }
    AppButton* previewButton() const { return previewButton_; }

    QWidget* previewSection() const { return previewSection_; }
    ReturnSummary* summary() const { return summary_; }
    AppButton* confirmButton() const { return confirm_; }
    AppButton* editButton() const { return edit_; }
    QLabel* uncertainLabel() const { return uncertain_; }
    AppButton* historyButton() const { return history_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChooser();
    void rebuildEditor();
    void addLineCards(int count);
    void rebuildPreview();
    void render();
    void renderError();
    void renderRows(int from);
    void fitList();
    void leave();
    void retranslate();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    ReturnFormState* state_ = nullptr;
    Subscriptions subscriptions_;
    int editorGeneration_ = -1;
    bool previewShown_ = false;
    QString errorShown_;
    bool errorRetry_ = false;

    ReturnPageHeader* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QLabel* denied_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* errorSlot_ = nullptr;
    ReturnErrorBox* errorBox_ = nullptr;
    ReturnFormDirectionCard* direction_ = nullptr;

    QWidget* chooser_ = nullptr;
    QLabel* chooserHeading_ = nullptr;
    QWidget* searchRow_ = nullptr;
    TextField* search_ = nullptr;
    AppButton* searchButton_ = nullptr;
    QWidget* listCard_ = nullptr;
    QListView* list_ = nullptr;
    ReturnFormRowsModel* model_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyStock_ = nullptr;
    AppButton* more_ = nullptr;

    QWidget* editor_ = nullptr;
    QLabel* sourceHeading_ = nullptr;
    AppButton* changeSource_ = nullptr;
    QComboBox* invoice_ = nullptr;
    QLabel* invoiceError_ = nullptr;
    TextField* writeOffQuantity_ = nullptr;
    QList<ReturnFormLineCard*> lineCards_;
    // Being shared, the list stays alive for whoever holds a copy, even after this pointer is
    // given another source's lines.
    std::shared_ptr<QList<Json>> lineItems_;  // the source's lines while cards are still to come
    ReturnFormLineOptions lineOptions_;
    int lineSlot_ = 0;
    QWidget* restCards_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLabel* reasonError_ = nullptr;
    AppButton* previewButton_ = nullptr;

    QWidget* previewSection_ = nullptr;
    ReturnSummary* summary_ = nullptr;
    QWidget* confirmRow_ = nullptr;
    AppButton* confirm_ = nullptr;
    AppButton* edit_ = nullptr;
    QLabel* uncertain_ = nullptr;
    AppButton* history_ = nullptr;
};
