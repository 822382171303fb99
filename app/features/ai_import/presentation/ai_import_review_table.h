#pragma once
// The review of a draft that waits for its reading or is ready: the counts by status, the
// options of its target, and the proposed rows as a list with a header over its columns. A
// click or Enter on a row asks for its editor while rows can be edited.
#include "features/ai_import/data/ai_import_models.h"
#include "features/ai_import/presentation/ai_import_options_section.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QListView;
class QVBoxLayout;

namespace ai_import {

class AiImportRowDelegate;
class AiImportRowsModel;

class AiImportReviewTable : public QWidget {
    Q_OBJECT
public:
    AiImportReviewTable(AiImportOptionsSection::Setter setter, std::function<void(const AiImportRow&)> openRow,
                        QWidget* parent = nullptr);

    void setDraft(const AiImportDraft& draft, bool editable, const QString& currency);

    // The chips' texts, in order ("Новый · 2").
    QStringList chipTexts() const;
    AiImportOptionsSection* options() const { return options_; }
    QListView* list() const { return list_; }
    AiImportRowsModel* model() const { return model_; }
    AiImportRowDelegate* delegate() const { return delegate_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* readingText() const { return reading_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void open(int row);
    void retranslate();

    AiImportOptionsSection::Setter setter_;
    std::function<void(const AiImportRow&)> openRow_;
    std::optional<AiImportDraft> draft_;
    bool editable_ = false;
    QString currency_;
    QVBoxLayout* column_ = nullptr;
    QLabel* reading_ = nullptr;
    QWidget* chips_ = nullptr;
    QList<QLabel*> chipLabels_;
    AiImportOptionsSection* options_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* header_ = nullptr;
    QListView* list_ = nullptr;
    AiImportRowsModel* model_ = nullptr;
    AiImportRowDelegate* delegate_ = nullptr;
};

}  // namespace ai_import
