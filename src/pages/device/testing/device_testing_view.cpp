/*
 * Builds the widgets of the new-device test dialog from the controller's state and sends the
 * user's clicks back to the controller. A refresh of kRefreshId replaces the whole step and the
 * tips bar, chosen by the controller's step and errorType. Smaller changes go through kSureId,
 * kCuttingId or the pageIndex signal and rebuild just a box inside the step, so the rest of it
 * stays in place. Callbacks hold the controller through a QPointer, because old widgets live on
 * until the event loop deletes them.
 */
#include "pages/device/testing/device_testing_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/connect/device_status_panels.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/device/firmware/maintenance_kit.h"
#include "pages/device/testing/device_testing_controller.h"
#include "pages/device/calibration/calibration_controller.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"

using namespace MaintenanceKit;
using DtStep = device_testing::DeviceTestingStep;

namespace {

// Empties a layout so that it can be filled again. Widgets are hidden at once but deleted later,
// since a rebuild can run inside a click of the very widget being removed.
void dtvClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // For a nested layout the item is that layout itself, so its contents have to be cleared
        // before the delete below. Deleting a widget's item leaves the widget alone, which is why
        // the widget needs its own deleteLater.
        if (QLayout* inner = item->layout()) dtvClearLayout(inner);
        delete item;
    }
}

// A part that rebuilds itself on `rebuildOn()` (a refresh id or a signal).
class DtvRebuildBox : public QWidget {
public:
    using Builder = std::function<void(QWidget* self, QBoxLayout* layout)>;
    // Runs the builder once before the constructor returns. The caller's pointer to the box is not
    // set at that time, so the builder gets the box as `self` and must use that as parent.
    DtvRebuildBox(Builder build, bool horizontal, QWidget* parent) : QWidget(parent), _build(std::move(build)) {
        _layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        rebuild();
    }
    // Clears first and then builds from the state of the moment. A builder that returns early, as
    // when the controller has gone, leaves the box empty.
    void rebuild() {
        dtvClearLayout(_layout);
        _build(this, _layout);
    }

private:
    // Kept and called again for the box's whole life, so whatever it captures must be a value or a
    // guarded pointer.
    Builder _build;
    QBoxLayout* _layout;
};

// `text` is a localization key. The disabled state is given once at construction; callers whose
// condition changes put the button in a DtvRebuildBox and make it anew.
QWidget* dtvButton(const char* text, std::function<void()> onPressed, QWidget* parent, bool disabled = false) {
    auto* b = new StepBtnView(key(text), std::move(onPressed), disabled, parent);
    b->setObjectName(QStringLiteral("stepButton"));
    return b;
}

// A null title gives an empty heading. The steps from the cut onwards pass an empty callback
// together with hideBack, as they offer no way back.
QWidget* dtvHeader(std::function<void()> onBack, const char* title, QWidget* parent, bool hideBack = false) {
    auto* h = new StepHeadView(std::move(onBack), title ? key(title) : QString(), hideBack, parent);
    h->setObjectName(QStringLiteral("stepHead"));
    return h;
}

// The search panel with a search controller of its own, closed when the step goes.
class DtvConnectView : public QWidget {
public:
    // The search controller is initialised before the panel is built on it. Its onReady is queued,
    // so it runs from the event loop after this constructor and the rebuild around it have
    // finished. The call is dropped if the controller is destroyed first.
    DtvConnectView(DeviceTestingController* c, QWidget* parent) : QWidget(parent) {
        QPointer<DeviceTestingController> guard(c);
        auto* l = new QVBoxLayout(this);
        l->addWidget(dtvHeader([guard] { if (guard) guard->setStep(DtStep::machineChoose); }, "CONNECT", this));
        _search = new DeviceSearchController(this);
        _search->onInit();
        auto* panel = new CustomDeviceSearchWidget([guard] { if (guard) guard->machineConnectSure(); }, key("NEXT"),
                                                   QString(), _search, this);
        panel->setObjectName(QStringLiteral("searchPanel"));
        l->addWidget(panel, 1);
        QMetaObject::invokeMethod(_search, [s = _search] { if (s) s->onReady(); }, Qt::QueuedConnection);
    }
    // The search controller is a child and is deleted only after this body, so it can still be
    // closed here. As the step goes through deleteLater, this happens shortly after it has left
    // the screen.
    ~DtvConnectView() override {
        if (_search) _search->onClose();
    }

private:
    QPointer<DeviceSearchController> _search;
};

// This text is all that machineChange gets of a choice in the dropdown, so the list and the
// selected entry have to be rendered the same way.
QString dtvLabel(const DeviceConnectModel& row) { return CalibrationController::machineNameRender(row); }

// Lets the user confirm which of the controller's machines to test. Back returns to the connect
// step, NEXT goes on to the instructions.
QWidget* dtvSureView(DeviceTestingController* c, QWidget* parent) {
    QPointer<DeviceTestingController> guard(c);
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(dtvHeader([guard] { if (guard) guard->setStep(DtStep::machineConnect); }, "CONFIRM_YOUR_MACHINE", v));
    l->addStretch();
    auto* box = new DtvRebuildBox([guard](QWidget* self, QBoxLayout* bl) {
        if (!guard) return;
        std::vector<QString> labels;
        for (const DeviceConnectModel& row : guard->machineList) labels.push_back(dtvLabel(row));
        CustomDropdownMenu<QString>::Options o;
        o.buttonWidth = 440;
        auto* d = new CustomDropdownMenu<QString>(dtvLabel(guard->machineSelected), labels, [guard](const QString& label) {
            if (guard) guard->machineChange(label);
        }, o, self);
        d->setObjectName(QStringLiteral("machineDropdown"));
        bl->addWidget(d, 0, Qt::AlignHCenter);
    }, false, v);
    // A refresh of kSureId rebuilds the dropdown with the present list and selection; the header
    // and the button are not touched.
    c->registerRefresh(DeviceTestingController::kSureId, box, [box] { box->rebuild(); });
    l->addWidget(box, 0, Qt::AlignHCenter);
    l->addStretch();
    l->addWidget(dtvButton("NEXT", [guard] { if (guard) guard->setStep(DtStep::information); }, v), 0, Qt::AlignHCenter);
    l->addSpacing(20);
    return v;
}

// Shows the progress of the test cut, with no way back while it runs. The bar and the button share
// one box because both depend on the controller's progress.
QWidget* dtvCuttingView(DeviceTestingController* c, QWidget* parent) {
    QPointer<DeviceTestingController> guard(c);
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(dtvHeader({}, "CUTTING", v, true));
    auto* box = new DtvRebuildBox([guard](QWidget* self, QBoxLayout* bl) {
        if (!guard) return;
        bl->addStretch();
        auto* bar = new DeviceCuttingView(guard->progress, self);
        bar->setObjectName(QStringLiteral("progress"));
        bl->addWidget(bar, 0, Qt::AlignHCenter);
        bl->addStretch();
        // NEXT opens only at full progress: at 0.99 it is still disabled, at 1 the rebuild makes
        // it enabled.
        bl->addWidget(dtvButton("NEXT", [guard] { if (guard) guard->setStep(DtStep::returnMaterial); }, self,
                                guard->progress < 1),
                      0, Qt::AlignHCenter);
    }, false, v);
    c->registerRefresh(DeviceTestingController::kCuttingId, box, [box] { box->rebuild(); });
    l->addWidget(box, 1);
    l->addSpacing(20);
    return v;
}

// Common layout of the two closing steps: heading without back, picture, optional caption and one
// button. A null caption adds no line, as in the returnMaterial step.
QWidget* dtvPictureStep(const char* title, const char* image, const char* caption, const char* button,
                        std::function<void()> onPressed, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(dtvHeader({}, title, v, true));
    l->addStretch();
    l->addWidget(picture(QString::fromLatin1(image), QSize(618, 288), v), 0, Qt::AlignHCenter);
    if (caption) l->addWidget(MaintenanceKit::text(key(caption), v, 14));
    l->addStretch();
    l->addWidget(dtvButton(button, std::move(onPressed), v), 0, Qt::AlignHCenter);
    l->addSpacing(20);
    return v;
}

}  // namespace

// The close callback is handed to the base class before _controller is constructed. It reads the
// member when it runs, not when it is made.
DeviceTestingView::DeviceTestingView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("NEW_DEVICE_TEST")), 900, 580,
                                QStringLiteral("close"), [this] { if (_controller) _controller->closeDialog(); },
                                new QWidget(), false, Qt::AlignCenter, parent) {
    setObjectName(QStringLiteral("DeviceTestingView"));
    _controller = new DeviceTestingController(this);
    ControllerRegistry::instance().put<DeviceTestingController>(_controller);
    // Runs before closer, carouselTo and the refresh are set, so it cannot rely on them. Whatever
    // state it leaves is picked up by the rebuild() at the end.
    _controller->onInit();
    _controller->closer = [this] { ModalRoute::popOf(this); };
    // Looks up _carousel at each call, since every rebuild of the information step makes a new one
    // and the other steps have none.
    _controller->carouselTo = [this](int page) {
        if (_carousel) _carousel->moveTo(page);
    };
    _controller->registerRefresh(DeviceTestingController::kRefreshId, this, [this] { rebuild(); });
    _body = content();
    // The step and the tips bar lie on the body without a layout, so its resizes are watched to
    // place them again.
    _body->installEventFilter(this);
    rebuild();
}

DeviceTestingView::~DeviceTestingView() {
    // The entry is removed only while it still names this dialog's controller. If another one has
    // been registered under the type, that entry stays and this controller is closed directly.
    if (ControllerRegistry::instance().find<DeviceTestingController>() == _controller)
        ControllerRegistry::instance().remove<DeviceTestingController>();
    else if (_controller)
        _controller->onClose();
}

bool DeviceTestingView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _body && e->type() == QEvent::Resize) {
        if (_stepView) _stepView->setGeometry(_body->rect());
        placeTips();
    }
    return DialogCommonContentWidget::eventFilter(watched, e);
}

// Replaces the step and the tips bar together. The old ones are hidden now and deleted later,
// because the call can come from a button inside the old step.
void DeviceTestingView::rebuild() {
    for (QWidget* old : {_stepView.data(), _tips.data()}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    // The old carousel still exists until its deferred deletion, so the pointer is cleared by
    // hand; otherwise carouselTo could move the outgoing one. buildInformation sets it again.
    _carousel = nullptr;
    _stepView = buildStep(_body);
    if (_stepView) {
        _stepView->setObjectName(deviceTestingStepName(_controller->step));
        _stepView->setGeometry(_body->rect());
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        _stepView->show();
    }
    _tips = buildTips(_body);
    placeTips();
    _tips->show();
    // The step covers the whole body, including the strip at the top, so the bar must lie above
    // it.
    _tips->raise();
}

// Centres the bar at the top edge, as wide as its content but no wider than the body: a hint of
// 500 in a body of 900 gives x = 200. The empty bar has no valid hint width, hence the minimum of
// 1. The height is the fixed one from buildTips.
void DeviceTestingView::placeTips() {
    if (!_tips) return;
    const QSize hint = _tips->sizeHint();
    const int w = std::min(_body->width(), std::max(hint.width(), 1));
    _tips->setGeometry((_body->width() - w) / 2, 0, w, _tips->height());
}

// Makes the widget for the controller's current step. Choosing any machine kind leads to the
// connect step, so the index passed to that callback is ignored.
QWidget* DeviceTestingView::buildStep(QWidget* parent) {
    DeviceTestingController* c = _controller;
    QPointer<DeviceTestingController> guard(c);
    switch (c->step) {
    case DtStep::machineChoose:
        return new MachineChooseView([guard](int) { if (guard) guard->setStep(DtStep::machineConnect); },
                                     key("SELECT_DEVICE_ONE"), parent);
    case DtStep::machineConnect: return new DtvConnectView(c, parent);
    case DtStep::machineSure: return dtvSureView(c, parent);
    case DtStep::information: return buildInformation(parent);
    case DtStep::cutting: return dtvCuttingView(c, parent);
    case DtStep::returnMaterial:
        return dtvPictureStep("UNLOAD", ":/assets/images/device/testing3.jpg", nullptr, "NEXT",
                              [guard] { if (guard) guard->setStep(DtStep::complete); }, parent);
    case DtStep::complete:
        return dtvPictureStep("TEST_RESULT", ":/assets/images/device/testing_complete.jpg", "POOR_CUTTING_EFFECT", "CLOSE",
                              [guard] { if (guard) guard->closeDialog(); }, parent);
    }
    return nullptr;
}

QWidget* DeviceTestingView::buildInformation(QWidget* parent) {
    DeviceTestingController* c = _controller;
    QPointer<DeviceTestingController> guard(c);
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(dtvHeader([guard] { if (guard) guard->setStep(DtStep::machineSure); }, "BEFORE_CUTTING", v));
    auto* row = new QHBoxLayout();
    row->addStretch();
    // With four pages this is 3. With none it is -1, so neither arrow appears and CUT stays
    // disabled, as pageIndex 0 differs from it.
    const int last = int(c->informationList.size()) - 1;
    auto* left = new DtvRebuildBox([guard](QWidget* self, QBoxLayout* bl) {
        if (!guard) return;
        if (guard->pageIndex() > 0) bl->addWidget(arrowButton(true, [guard] { if (guard) guard->swipeLeft(); }, self));
        else bl->addSpacing(38);
    }, true, v);
    left->setFixedWidth(38);
    row->addWidget(left);
    row->addSpacing(16);
    // Copied so that the page builder keeps its own list, whenever the carousel calls it.
    const auto pages = c->informationList;
    TutorialCarousel::Options o;
    o.pageHeight = 352;
    auto* carousel = new TutorialCarousel(int(pages.size()), [pages](int i, QWidget* p) -> QWidget* {
        auto* page = new QWidget(p);
        auto* frame = picture(pages.value(i).image, QSize(618, 352), page);
        frame->move(0, 0);
        auto* caption = MaintenanceKit::text(pages.value(i).text, page, 13, Qt::white);
        caption->setObjectName(QStringLiteral("pageText"));
        caption->setAutoFillBackground(true);
        QPalette p2 = caption->palette();
        p2.setColor(QPalette::Window, QColor(0, 0, 0, 110));
        caption->setPalette(p2);
        // A half-transparent strip over the lowest 48 pixels of the 352 high picture, starting at
        // y = 304.
        caption->setGeometry(0, 352 - 48, 618, 48);
        return page;
    }, o, c->pageIndex(), v);
    carousel->setObjectName(QStringLiteral("carousel"));
    carousel->setFixedSize(618, 378);
    // The page changes only through the arrows.
    carousel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _carousel = carousel;
    row->addWidget(carousel);
    row->addSpacing(16);
    auto* right = new DtvRebuildBox([guard, last](QWidget* self, QBoxLayout* bl) {
        if (!guard) return;
        if (guard->pageIndex() < last) bl->addWidget(arrowButton(false, [guard] { if (guard) guard->swipeRight(); }, self));
        else bl->addSpacing(38);
    }, true, v);
    right->setFixedWidth(38);
    row->addWidget(right);
    row->addStretch();
    l->addLayout(row);
    l->addStretch();
    // CUT is enabled on the last page only, so the user has to go through all the instructions
    // first.
    auto* cut = new DtvRebuildBox([guard, last](QWidget* self, QBoxLayout* bl) {
        if (!guard) return;
        bl->addWidget(dtvButton("CUT", [guard] { if (guard) guard->cutting(); }, self, guard->pageIndex() != last), 0,
                      Qt::AlignHCenter);
    }, false, v);
    l->addWidget(cut, 0, Qt::AlignHCenter);
    l->addSpacing(12);
    // A page change rebuilds the two arrows and the CUT button, while the carousel stays and is
    // moved through carouselTo. Using each box as context ends its connection when it is deleted.
    for (DtvRebuildBox* box : {left, right, cut})
        QObject::connect(&c->pageIndex, &RxBase::changed, box, [box] { box->rebuild(); });
    return v;
}

QWidget* DeviceTestingView::buildTips(QWidget* parent) {
    DeviceTestingController* c = _controller;
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("tipsBar"));
    // Without an error the bar is empty but still a widget, since rebuild() shows and raises it
    // without a null check.
    if (c->errorType == device_testing::ErrorType::normal) {
        bar->setFixedHeight(20);
        return bar;
    }
    bar->setFixedHeight(25);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xEC, 0xEC));
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    const QColor red(0xF5, 0x3F, 0x3F);
    auto* text = MaintenanceKit::text(key("YOUR_DEVICE_HAS_BEEN_DISCONNECTED") + QStringLiteral(", "), bar, 12, red);
    text->setObjectName(QStringLiteral("tipsText"));
    // Wrapping is off in all three texts, so the bar's size hint covers the full sentence on one
    // line; placeTips takes its width from that.
    text->setWordWrap(false);
    row->addWidget(text);
    QPointer<DeviceTestingController> guard(c);
    auto* link = new ClickArea([guard] { if (guard) guard->reconnect(); }, bar);
    link->setObjectName(QStringLiteral("tipsLink"));
    auto* ll = new QHBoxLayout(link);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* linkText = MaintenanceKit::text(key("PLEASE_CONNECT_AGAIN"), link, 12, red);
    linkText->setWordWrap(false);
    QFont f = linkText->font();
    f.setUnderline(true);
    linkText->setFont(f);
    // Lets clicks on the text through to the ClickArea around it, which would otherwise not get
    // them.
    linkText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ll->addWidget(linkText);
    row->addWidget(link);
    auto* rest = MaintenanceKit::text(QStringLiteral("! ") + key("REPLACE_WITH_A_NEW_ENGRAVING_FILM"), bar, 12, red);
    rest->setWordWrap(false);
    row->addWidget(rest);
    return bar;
}

DeviceTestingController* DeviceTestingView::controller() const { return _controller; }
TutorialCarousel* DeviceTestingView::carousel() const { return _carousel; }
