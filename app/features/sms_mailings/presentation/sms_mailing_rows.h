#pragma once
// The rows of the SMS mailings page's two tables: one mailing (title, status, progress, date)
// and one single SMS (client, template, text, status, date) that opens to its whole text and,
// when it failed, the reason. Each is a list model and the delegate that paints its rows in the
// columns of the table head above it.
#include "features/mailings_common/presentation/mailing_rows.h"
#include "features/sms_mailings/data/sms_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class QAbstractItemView;

namespace mailings {

class SmsErrorBox;

// The mailing as its row shows it: (completed + failed) of total, absent counts as 0.
MailingRowFields smsMailingRowFields(const SmsMailing& m, const QString& language);
// (completed + failed) / total, 0 without a total.
double smsMailingProgress(const SmsMailing& m);
// "37 / 40".
QString smsMailingCountsText(const SmsMailing& m);
// The history row's client line: the name, else the job's phone, else the client's phone, else "—".
QString smsHistoryClientText(const SmsMailingJob& job);
// Delivered, else sent, else planned; "—" without any.
QString smsHistoryDateText(const SmsMailingJob& job);

class SmsMailingsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setMailings(QList<SmsMailing> mailings);
    const SmsMailing& at(int row) const { return mailings_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SmsMailing> mailings_;
};

class SmsHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // A new page closes every opened row.
    void setJobs(QList<SmsMailingJob> jobs);
    const SmsMailingJob& at(int row) const { return jobs_.at(row); }
    bool isExpanded(int row) const { return expanded_.contains(row); }
    void toggle(int row);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SmsMailingJob> jobs_;
    QSet<int> expanded_;
};

// The mailing rows' painter over the model.
MailingRowDelegate* smsMailingRowDelegate(QAbstractItemView* view, SmsMailingsListModel* model);

class SmsHistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SmsHistoryRowDelegate(QAbstractItemView* view, SmsHistoryListModel* model);
    ~SmsHistoryRowDelegate() override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether the row shows the failure box now: opened, with an error message (an empty one too).
    bool showsErrorBox(int row) const;
    // The box as it is drawn for the row (its code and reason lines); null without one.
    const SmsErrorBox* errorBoxFor(int row) const;

private:
    int rowWidth() const;
    int textHeight(const SmsMailingJob& job, bool expanded, int width) const;
    int boxHeight(int width) const;

    QAbstractItemView* view_;
    SmsHistoryListModel* model_;
    // Drawn into the rows that show it; never on screen itself.
    std::unique_ptr<SmsErrorBox> box_;
};

}  // namespace mailings
