/*
 * Builds the panel for the cutting mat and its size. Each rebuild reads the current choice and
 * both lists from the hub and makes two new pop-up buttons. A pressed entry writes to the hub, and
 * the hub's cutPad callback brings the panel up to date. Two open flags outlive the buttons, so
 * that a rebuild hands each new button the state of its own list.
 */
#include "pages/device/output_config/widgets/cutting_pad/cutting_pad_widget.h"

#include <QVBoxLayout>

#include "core/provider/output_provider.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"

namespace {
QString padLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
QString padLocalText(const std::optional<QString>& key) { return key ? StringExt::localString(*key) : QString(); }
}  // namespace

_CuttingPadWidget::_CuttingPadWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cuttingPad"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cuttingPad { background: white; border-radius: 8px; }"));
    if (OutputProvider* h = OutputPanels::hub()) {
        // The callbacks stay with the hub and may outlive the panel, so they hold a guarded
        // pointer. Removing before adding replaces the callback of an earlier panel.
        const QPointer<_CuttingPadWidget> self(this);
        h->removeUpdateCall(OutputType::cutPad);
        h->addUpdateCallToCacheMap(
            [self] {
                if (self) self->update();
            },
            OutputType::cutPad);
        h->removeUpdateCall(OutputType::popCutPad);
        h->addUpdateCallToCacheMap(
            [self] {
                // Either flag will do, since closeOpenPopup needs no word on which of the two
                // lists is open.
                if (self && self->built && (self->isPopOpen || self->isPadSizePopOpen))
                    _OutputCommonWidget::closeOpenPopup();
            },
            OutputType::popCutPad);
    }
    rebuild();
}

void _CuttingPadWidget::rebuild() {
    const OutputProvider* h = OutputPanels::hub();
    QVBoxLayout* col = OutputPanels::freshColumn(this, _body);
    built = true;
    // The step number is worked out on each rebuild, as it changes with the mode and the print
    // state.
    _head = _OutputCommonWidget::cutHeadWidget(_body, _OutputCommonWidget::stepNumber(OutputPanels::padStep()),
                                               padLocal("CUTTING_MAT"));
    col->addWidget(_head);
    const QPointer<_CuttingPadWidget> self(this);

    _PopButton::Params mat;
    mat.label = h && h->cutPad ? padLocalText(h->cutPad->materialName) : QString();
    mat.isOpen = isPopOpen;
    mat.onOpen = [self] {
        if (self) self->openButtonPop();
    };
    mat.onClose = [self] {
        if (self) self->closeButtonPop();
    };
    QList<MaterialInfoPtr> mats = h ? h->cutPadList : QList<MaterialInfoPtr>{};
    // An empty list falls back to the current mat, so the pop-up still offers one entry. With no
    // current mat either, it has none.
    if (mats.isEmpty() && h && h->cutPad) mats = {h->cutPad};
    // The entry holds the mat and looks up the hub when pressed. It needs nothing from the panel,
    // so a rebuild in between does no harm.
    for (const MaterialInfoPtr& m : mats)
        mat.items.push_back({padLocalText(m->materialName), [m] {
                                 if (OutputProvider* hh = OutputPanels::hub()) hh->updateCutPad(m);
                             }, std::nullopt});
    _pad = new _PopButton(std::move(mat));
    _pad->setObjectName(QStringLiteral("padButton"));
    col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_body, _pad, padLocal("CUTTING_MAT")));

    _PopButton::Params size;
    // The size name is shown as it is, while mat names go through localisation.
    size.label = h && h->cutPadSize ? h->cutPadSize->scantlingName.value_or(QString()) : QString();
    size.isOpen = isPadSizePopOpen;
    size.onOpen = [self] {
        if (self) self->openButtonPop(true);
    };
    size.onClose = [self] {
        if (self) self->closeButtonPop(true);
    };
    QList<MaterialSizePtr> sizes = h ? h->cutPadSizeList : QList<MaterialSizePtr>{};
    if (sizes.isEmpty() && h && h->cutPadSize) sizes = {h->cutPadSize};
    for (const MaterialSizePtr& s : sizes)
        size.items.push_back({s->scantlingName.value_or(QString()), [s] {
                                  if (OutputProvider* hh = OutputPanels::hub()) hh->updateCutPadSize(s);
                              }, std::nullopt});
    _size = new _PopButton(std::move(size));
    _size->setObjectName(QStringLiteral("padSizeButton"));
    col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_body, _size, padLocal("SIZE")));
    _body->show();
}

void _CuttingPadWidget::update() { rebuild(); }

// `isPadSize` picks which flag is set; the other list's flag is left alone.
void _CuttingPadWidget::openButtonPop(bool isPadSize) {
    (isPadSize ? isPadSizePopOpen : isPopOpen) = true;
    rebuild();
}

void _CuttingPadWidget::closeButtonPop(bool isPadSize) {
    (isPadSize ? isPadSizePopOpen : isPopOpen) = false;
    rebuild();
}
