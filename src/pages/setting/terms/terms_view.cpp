/*
 * Assembles the terms of use from two HTML resources and shows them in a text browser. The
 * constructor fixes the language once and builds two documents from it: the full one, kept for
 * callers, and the one with a single version, which the browser gets. A language change while the
 * dialog is open does not alter either.
 */
#include "pages/setting/terms/terms_view.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "foundation/utils/language_utils.h"
#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// The "con" rule hides the version not in use wherever display:none is honoured; "active" needs no
// rule, as a div is visible by default.
const char* const kTermsStyle =
    "body{font-size:14px;font-family:\"Source Sans Pro\",Arial,\"Microsoft YaHei UI\",sans-serif;margin:0;}"
    ".theme-box{margin-bottom:20px;}"
    ".con{display:none;}"
    ".b-t{font-size:20px;font-weight:bold;text-align:center;line-height:1.5;margin-top:20px;}"
    ".t{font-size:14px;font-weight:bold;line-height:1.5;margin-top:20px;}"
    ".desc{line-height:1.5;margin-top:15px;text-indent:1em;}"
    ".s-desc{line-height:2;margin-top:8px;text-indent:2em;}";

QString termsVersion(const char* asset) {
    // A resource that cannot be opened gives an empty string, so its div stays in the document
    // without text.
    QFile f(QString::fromLatin1(asset));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

QString TermsView::buildDocument(bool chinese, bool onlyVisible) {
    const auto version = [](const char* id, bool visible, const char* asset) {
        // All three places are filled in one pass, so a "%1" or "%2" within the terms themselves
        // is left alone.
        return QStringLiteral("<div id=\"%1\" class=\"%2\">\n%3</div>\n")
            .arg(QString::fromLatin1(id), visible ? QStringLiteral("active") : QStringLiteral("con"), termsVersion(asset));
    };
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>%1</style></head>\n"
                                 "<body><div class=\"theme-box\">\n")
                      .arg(QString::fromLatin1(kTermsStyle));
    // For English with onlyVisible false, "cn" comes first as "con" and "en" second as "active";
    // with onlyVisible true, "en" stands alone. The visible version passes either test, so the
    // document never lacks it.
    if (chinese || !onlyVisible) out += version("cn", chinese, ":/assets/terms/terms_cn.html");
    if (!chinese || !onlyVisible) out += version("en", !chinese, ":/assets/terms/terms_en.html");
    return out + QStringLiteral("</div></body></html>\n");
}

TermsView::TermsView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("TERMS")), kWidth, kHeight, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent),
      _chinese(LanguageUtils::getLocalLocale().languageCode == QLatin1String("zh")) {
    setObjectName(QStringLiteral("TermsView"));
    _document = buildDocument(_chinese, false);
    _visible = buildDocument(_chinese, true);
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(kInset, 0, kInset, 0);
    _browser = new QTextBrowser(content());
    _browser->setObjectName(QStringLiteral("termsBrowser"));
    _browser->setFrameShape(QFrame::NoFrame);
    // A click on a link leaves the terms in place instead of navigating away from them.
    _browser->setOpenLinks(false);
    _browser->setHtml(_visible);
    column->addWidget(_browser);
}
