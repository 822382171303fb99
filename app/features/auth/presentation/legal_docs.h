#pragma once
// The two legal documents of the service: the consent line of the sign-up page, the document
// viewer and the terms consent dialog of a signed-in user who has not accepted them yet.
#include "core/network/request_types.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/auth/auth_feature.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QCheckBox;
class QLabel;
class PdfPane;

enum class LegalDocType { policy, offer };

// The title in the form the consent sentence needs ("maxfiylik siyosati").
QString legalDocTitle(LegalDocType type);
// The program's own copy of the document, as PDF bytes.
QByteArray bundledLegalDoc(LegalDocType type);

class LegalDocCheckbox : public QWidget {
    Q_OBJECT
public:
    LegalDocCheckbox(ProviderContainer& container, LegalDocType type, bool value, std::function<void(bool)> onChanged,
                     QWidget* parent = nullptr);

    bool value() const;
    void setValue(bool value);
    QCheckBox* checkBox() const { return box_; }
    QLabel* sentence() const { return sentence_; }
    // Opens the document, as the link does.
    void openDocument();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();

    ProviderContainer& container_;
    LegalDocType type_;
    Subscriptions subs_;
    QCheckBox* box_;
    QLabel* sentence_;
    std::function<void(bool)> onChanged_;
    bool linkActivated_ = false;
};

// The viewer inside the document dialog.
class LegalDocViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 fetchTimeoutMs = 30'000;

    // The service's file is fetched through the auth repository, given up after
    // fetchTimeoutMs of clock's time.
    LegalDocViewer(ProviderContainer& container, LegalDocType type, std::optional<QString> filePath, Clock& clock,
                   QWidget* parent = nullptr);
    ~LegalDocViewer() override;

    // "bundled" while the program's copy is shown, "remote" once the service's file is.
    QString source() const { return source_; }
    bool isDocumentReady() const;
    int pageCount() const;
    AppButton* closeButton() const { return close_; }

signals:
    void sourceChanged(const QString& source);

private:
    void showBundled();
    void fetch(ProviderContainer& container, const QString& url, Clock& clock);

    LegalDocType type_;
    QString source_;
    PdfPane* pane_;
    AppButton* close_;
    CancelToken fetching_;
    Timer giveUp_;
};

// Completes when the dialog closes.
QCoro::Task<void> showLegalDocDialog(QWidget* context, ProviderContainer& container, LegalDocType type,
                                     std::optional<QString> filePath);

// The consent dialog's content (closes with true once the acceptance is saved).
class TermsConsentContent : public QWidget {
    Q_OBJECT
public:
    TermsConsentContent(ProviderContainer& container, QWidget* parent = nullptr);
    LegalDocCheckbox* policy() const { return policy_; }
    LegalDocCheckbox* offer() const { return offer_; }
    AppButton* saveButton() const { return save_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    QCoro::Task<void> save();

    ProviderContainer& container_;
    QLabel* title_;
    LegalDocCheckbox* policy_;
    LegalDocCheckbox* offer_;
    AppButton* save_;
    bool saving_ = false;
};
