#pragma once
// The terms dialog (640 x 540, "TERMS"): the general terms of use as an HTML document holding a
// Chinese ("cn") and an English ("en") version, the one of the interface language shown (Chinese
// for "zh", English for every other language). The document is made when the view is made.
#include <QString>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class QTextBrowser;

class TermsView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 540;
    static constexpr int kInset = 88;

    explicit TermsView(QWidget* parent = nullptr);

    // The whole document: style sheet, then both versions, the visible one of class "active", the
    // other of class "con".
    const QString& document() const { return _document; }
    // What the renderer shows: the document with the visible version only (the renderer cannot hide
    // an element).
    const QString& visibleDocument() const { return _visible; }
    // "cn" or "en".
    QString visibleVersion() const { return _chinese ? QStringLiteral("cn") : QStringLiteral("en"); }
    QTextBrowser* browser() const { return _browser; }

    // Assembles the document for a language code.
    static QString buildDocument(bool chinese, bool onlyVisible);

private:
    bool _chinese;
    QString _document;
    QString _visible;
    QTextBrowser* _browser = nullptr;
};
