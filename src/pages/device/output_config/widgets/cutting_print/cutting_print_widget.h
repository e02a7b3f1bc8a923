#pragma once
// The print step of print then cut: the artwork and four L-shaped registration marks on one A4
// page, a preview, and the system print dialog fed with a PDF of that page. Once the sheet is
// printed (or the user says it is) the hub's printComplete opens the mat and parameter steps.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/modal_route/modal_route.h"

// The system printing, replaceable in tests.
class OutputPrintSystem {
public:
    virtual ~OutputPrintSystem() = default;
    // Shows the print dialog for the pages `makePdf` produces (it may throw); `done` runs once with
    // true when the job was printed, false when the user cancelled. Failures throw or come back
    // as `error`.
    virtual void print(QWidget* context, const QString& document, std::function<QByteArray()> makePdf,
                       std::function<void(bool printed, std::optional<QString> error)> done) = 0;
};

// QPrintDialog, then the same page painted on the chosen printer.
class QtOutputPrintSystem : public OutputPrintSystem {
public:
    void print(QWidget* context, const QString& document, std::function<QByteArray()> makePdf,
               std::function<void(bool printed, std::optional<QString> error)> done) override;
};

class _CuttingPrintWidgetState {
public:
    static constexpr double kPageWidth = 595.3;
    static constexpr double kPageHeight = 841.9;

    // The print document of the current output board (none without a board or a mat).
    static std::optional<QString> buildDocument();
    // The document around an already written artwork.
    static QString wrapDocument(const QString& artwork);
    // One A4 page (595 × 842 pt as Qt writes it), margins 0, the SVG centred and fitted. Throws
    // std::runtime_error when the SVG cannot be read or the page cannot be painted.
    static QByteArray producePdf(const QString& document);
    // The producer the print path uses (tests replace it).
    static std::function<QByteArray(const QString&)>& pdfProducer();
    // The producer once more after a logged failure.
    static QByteArray makePdfWithRetry(const QString& document);
    // The print system (the Qt one unless a test sets another).
    static OutputPrintSystem& printSystem();
    static void setPrintSystem(std::shared_ptr<OutputPrintSystem> system);
};

class _CuttingPrintWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingPrintWidget(QWidget* parent = nullptr);

    void update();
    void rebuild();
    // Makes the document and opens the preview.
    void beginPrint();
    void printLayer(const QString& document);
    void printComplete();

    QWidget* startButton() const { return _start; }
    QWidget* printedButton() const { return _printed; }
    QWidget* printAgainLink() const { return _again; }
    ModalRoute* previewRoute() const { return _preview; }
    // The preview's print button.
    QWidget* previewPrintButton() const { return _previewPrint; }
    QWidget* previewCancelButton() const { return _previewCancel; }
    QString previewDocument() const { return _document; }

private:
    QPointer<QWidget> _body;
    QPointer<QWidget> _start, _printed, _again;
    QPointer<ModalRoute> _preview;
    QPointer<QWidget> _previewPrint, _previewCancel;
    QString _document;
};
