/*
 * Holds the helpers the output panels share and the panel that picks the cut mode. The panel
 * rebuilds its whole body from the hub's state: a pressed entry goes through updateCutMode to the
 * hub, and the callbacks registered there lead back to a rebuild or close the open list. The open
 * flag lives in the panel and not in the button, because each rebuild replaces the button.
 */
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"

#include <QVBoxLayout>

#include "core/application/application.h"
#include "core/provider/output_provider.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/output_config_controller.h"
#include "platform/screen_controller.h"

namespace {
QString modeLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
}  // namespace

namespace OutputPanels {

OutputProvider* hub() {
    Application* app = Application::instance();
    return app ? app->outputProvider() : nullptr;
}

OutputConfigController* page() { return ControllerRegistry::instance().find<OutputConfigController>(); }

bool showPadAndParameter() {
    const OutputProvider* h = hub();
    const OutputConfigController* c = page();
    if (c && !c->isCutting()) return true;
    if (!h) return true;
    return (h->isPrintable() && h->printComplete) || h->isOrdinaryCutting();
}

// Drawing gives 1, a finished print then cut gives 3, and the rest, a missing hub included, gives
// 2. parameterStep adds one, so the parameter panel shows 2, 4 or 3.
int padStep() {
    const OutputProvider* h = hub();
    const OutputConfigController* c = page();
    if (c && !c->isCutting()) return 1;
    return h && h->printComplete && h->isPrintable() ? 3 : 2;
}

int parameterStep() { return padStep() + 1; }

// `body` is the caller's own pointer and is moved on to the new widget. The old body is hidden
// first so that it takes no room in the layout while it waits for deletion. The outer layout is
// made once per host.
QVBoxLayout* freshColumn(QWidget* host, QPointer<QWidget>& body) {
    if (body) {
        // A control of the old body may be in the middle of its own press.
        body->hide();
        body->deleteLater();
    }
    body = new QWidget(host);
    body->setObjectName(QStringLiteral("panelBody"));
    if (!host->layout()) {
        auto* outer = new QVBoxLayout(host);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
    }
    host->layout()->addWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Shown by the caller once filled: children made after a show would stay hidden.
    return col;
}

}  // namespace OutputPanels

_CuttingModeWidget::_CuttingModeWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cuttingMode"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cuttingMode { background: white; border-radius: 8px; }"));
    _initSetting();
    rebuild();
}

void _CuttingModeWidget::_initSetting() {
    OutputProvider* h = OutputPanels::hub();
    if (!h) return;
    const QPointer<_CuttingModeWidget> self(this);
    h->removeUpdateCall(OutputType::cutMode);
    h->addUpdateCallToCacheMap(
        [self] {
            if (self) self->update();
        },
        OutputType::cutMode);
    h->removeUpdateCall(OutputType::popCutMode);
    h->addUpdateCallToCacheMap(
        [self] {
            // closeOpenPopup takes the topmost list, whoever opened it, so the panel first checks
            // that its own list is the open one.
            if (self && self->isPopOpen && self->built) _OutputCommonWidget::closeOpenPopup();
        },
        OutputType::popCutMode);
}

// The hub's list is walked backwards: ordinary, printable comes out as printable, ordinary.
// Entries with another code, or with none, are dropped, so a filled list without these two gives
// no entries at all.
std::vector<PatternPtr> _CuttingModeWidget::modeEntries() {
    const OutputProvider* h = OutputPanels::hub();
    if (!h || h->cutModeList.isEmpty()) return {kCutMode(), kPrintCutMode()};
    std::vector<PatternPtr> out;
    for (auto it = h->cutModeList.rbegin(); it != h->cutModeList.rend(); ++it) {
        const QString code = (*it)->code.value_or(QString());
        if (code == QStringLiteral("ORDINARY_CUTTING") || code == QStringLiteral("PRINTABLE")) out.push_back(*it);
    }
    return out;
}

void _CuttingModeWidget::rebuild() {
    const OutputProvider* h = OutputPanels::hub();
    QVBoxLayout* col = OutputPanels::freshColumn(this, _body);
    built = true;
    col->addWidget(_OutputCommonWidget::cutHeadWidget(_body, _OutputCommonWidget::stepNumber(1), modeLocal("MODE")));
    const auto nameOf = [](const PatternPtr& m) {
        return m && m->name ? StringExt::localString(*m->name) : modeLocal("PLEASE_SELECT");
    };
    _PopButton::Params p;
    p.label = nameOf(h ? h->cutMode : nullptr);
    p.isOpen = isPopOpen;
    const QPointer<_CuttingModeWidget> self(this);
    p.onOpen = [self] {
        if (self) self->openButtonPop();
    };
    p.onClose = [self] {
        if (self) self->closeButtonPop();
    };
    for (const PatternPtr& m : modeEntries())
        p.items.push_back({nameOf(m), [self, m] {
                               if (self) self->updateCutMode(m);
                           }, std::nullopt});
    _button = new _PopButton(std::move(p));
    _button->setObjectName(QStringLiteral("modeButton"));
    col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_body, _button, modeLocal("MODE_SELECTION")));
    _body->show();
}

// Hides QWidget::update(): a call on this type rebuilds the panel instead of scheduling a repaint.
void _CuttingModeWidget::update() { rebuild(); }

// The hub takes the new mode before the page is called, so page code that reads the hub meets the
// new one.
void _CuttingModeWidget::updateCutMode(const PatternPtr& mode) {
    if (OutputProvider* h = OutputPanels::hub()) h->updateCutMode(mode);
    if (OutputConfigController* c = OutputPanels::page()) {
        c->getHasSelectedLayer(false);
        c->onChangeCutMatSize();
    }
}

// The rebuild replaces the button that is calling, which works because freshColumn defers its
// deletion.
void _CuttingModeWidget::openButtonPop() {
    isPopOpen = true;
    rebuild();
}

void _CuttingModeWidget::closeButtonPop() {
    isPopOpen = false;
    rebuild();
}
