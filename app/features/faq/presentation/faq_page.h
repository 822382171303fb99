/*
 * Declares two widgets: the page, and the pane for one entry that it shows beside the list. The
 * page decides which entry is selected, while the pane keeps the id it was built with and has no
 * public way to change it. Both read their data through the container they were given.
 */
#pragma once
// The FAQ: a search over the questions, the list and the selected entry's question and answer.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <optional>

class ErrorView;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace faq {

class FaqListModel;

// The selected entry's pane: loading, its error or the question with its answer.
class FaqDetail : public QWidget {
    Q_OBJECT
public:
    FaqDetail(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);
    qint64 id() const { return id_; }
    QLabel* question() const { return question_; }
    QLabel* answer() const { return answer_; }
    ErrorView* errorView() const { return error_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    qint64 id_;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* questionLabel_ = nullptr;
    QLabel* question_ = nullptr;
    QLabel* answerLabel_ = nullptr;
    QLabel* answer_ = nullptr;
    // Declared last and so destroyed first, before the members above it; child widgets go later
    // still, in the QWidget destructor.
    Subscriptions subscriptions_;
};

class FaqPage : public QWidget {
    Q_OBJECT
public:
    // Without an id the first listed entry is selected once the list has loaded. A given id is
    // kept even if the list lacks it: 3 stays selected among entries 1, 2 and 4.
    FaqPage(ProviderContainer& container, std::optional<qint64> id, QWidget* parent = nullptr);

    QLineEdit* search() const { return search_; }
    QListView* list() const { return list_; }
    FaqListModel* model() const { return model_; }
    // Can be null, so check it before use, as find() in the demo test does.
    FaqDetail* detail() const { return detail_; }
    QLabel* placeholder() const { return placeholder_; }
    QLabel* emptyText() const { return emptyText_; }
    ErrorView* errorView() const { return error_; }
    QToolButton* refreshButton() const { return refresh_; }
    std::optional<qint64> selectedId() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void retranslate();

    // Held by reference: the container must outlive the page.
    ProviderContainer& container_;
    std::optional<qint64> selectedId_;
    QString query_;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* emptyText_ = nullptr;
    ErrorView* error_ = nullptr;
    QListView* list_ = nullptr;
    FaqListModel* model_ = nullptr;
    QStackedWidget* detailStack_ = nullptr;
    QLabel* placeholder_ = nullptr;
    FaqDetail* detail_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace faq
