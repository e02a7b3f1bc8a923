/*
 * Builds the font panel and switches its content between three tabs, with one controller
 * registered while the panel lives. Taps, typing and language picks go to FontDisplayState or the
 * controller; a change of `currentTab` comes back through its signal and makes showTab rebuild the
 * content. The system tab opens only through a consent check, which may wait on a dialog. Closing
 * has an order: the tab content is deleted first, then dispose pops the dialog, restores the
 * select session and removes the controller.
 */
#include "pages/canvas_design/font_display_widget/font_display_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/provider/font_provider.h"
#include "foundation/config/global_instance.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_display_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/font_system_widget.h"
#include "theme/theme_data.h"
#include "widgets/dialog_content/dialog_public_widget.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/round_shape/round_shapes.h"

namespace {
Preferences& panelPrefs() { return GlobalInstance::instance().ensurePreferences(); }

QString fontConsentText() {
    QStringList parts;
    // A line break may stand in the localised texts as a backslash followed by the letter n, which
    // the replace turns into a real one.
    for (const char* key : {"FONT_USAGE_TERMS_ONE", "FONT_USAGE_TERMS_TWO", "FONT_USAGE_TERMS_THREE"})
        parts << StringExt::localString(QString::fromLatin1(key)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return parts.join(QLatin1Char('\n'));
}
}  // namespace

FontDisplayState::FontDisplayState(QWidget* panel) : QObject(panel), _panel(panel) {
    auto& registry = ControllerRegistry::instance();
    // A controller already registered is reused; otherwise the new one is a child of this state
    // and is registered so that others can find it.
    _controller = registry.find<FontDisplayController>();
    if (!_controller) {
        _controller = new FontDisplayController(this);
        registry.put<FontDisplayController>(_controller);
        _ownsController = true;
    }
}

FontDisplayState::~FontDisplayState() { dispose(); }

DialogPublicWidget* FontDisplayState::consentDialog() const { return _dialog; }

void FontDisplayState::dispose() {
    // Both the panel's destructor and this object's own destructor come here, so the flag keeps
    // the session event and the removal from happening twice.
    if (_disposed) return;
    _disposed = true;
    if (_dialog) ModalRoute::popOf(_dialog);
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    ControllerRegistry::instance().remove<FontDisplayController>();
}

void FontDisplayState::tapTab(int index) {
    if (index == currentTab()) return;
    if (index == 1) {
        // `currentTab` moves only when the consent check runs the callback, so after a refusal the
        // old tab is still selected.
        canUsedSystemFont([this] { currentTab.set(1); });
    } else {
        currentTab.set(index);
    }
    // Clearing a field that holds text emits textChanged, which runs submitSearch for the tab that
    // is current at this moment.
    if (_controller && _controller->searchField()) _controller->searchField()->clear();
}

void FontDisplayState::canUsedSystemFont(std::function<void()> then) {
    const QString key = QString::fromLatin1(FontProvider::kUsedSystemFontsKey);
    if (panelPrefs().getBool(key).value_or(false)) {
        then();
        return;
    }
    // The callbacks may run when the panel is already gone; the preference is still written then,
    // but `agreed` and the tab are left untouched.
    QPointer<FontDisplayState> self(this);
    auto* dialog = new DialogPublicWidget(
        StringExt::localString(QStringLiteral("INSTRUCTIONS_FOR_USE")), fontConsentText(), StringExt::localString(QStringLiteral("CANCEL")),
        StringExt::localString(QStringLiteral("CONTINUE")),
        [self, key] {
            panelPrefs().setBool(key, false);
            if (self) self->agreed.set(false);
        },
        [self, then] {
            // Going on does not write the preference itself. Without the tick the tab opens this
            // once, and the next request asks again.
            if (self) then();
        },
        DialogBottonType::doubleButton,
        [self, key](bool ticked) {
            panelPrefs().setBool(key, ticked);
            if (self) self->agreed.set(ticked);
        },
        agreed());
    _dialog = dialog;
    connect(&agreed, &RxBase::changed, dialog, [this, dialog] { dialog->setAgreed(agreed()); });
    showKitDialog(_panel, dialog);
}

FontDisplayWidget::FontDisplayWidget(QWidget* parent) : QWidget(parent), _state(new FontDisplayState(this)) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("FontDisplayWidget { background: white; }"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(10);

    _tabRow = new QWidget(this);
    _tabRow->setFixedHeight(36);
    const QString labels[3] = {QStringLiteral("Norvel"), StringExt::localString(QStringLiteral("SYSTEM_FONT")),
                               StringExt::localString(QStringLiteral("FAVORITES"))};
    const MoreItemRoundShape::RoundType types[3] = {MoreItemRoundShape::RoundType::left, MoreItemRoundShape::RoundType::middle,
                                                    MoreItemRoundShape::RoundType::right};
    for (int i = 0; i < 3; ++i) {
        _segments[i] = new MoreItemRoundShape(QColor(0xF2, 0xF3, 0xF5), RoundShapeWidget::kRadius, types[i], 0, _tabRow);
        _tabButtons[i] = new QPushButton(labels[i], _segments[i]);
        _tabButtons[i]->setFlat(true);
        _tabButtons[i]->setCursor(Qt::PointingHandCursor);
        _tabButtons[i]->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        connect(_tabButtons[i], &QPushButton::clicked, this, [this, i] { _state->tapTab(i); });
    }
    _column->addWidget(_tabRow);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    auto* searchBox = new QWidget(this);
    searchBox->setObjectName(QStringLiteral("fontSearchBox"));
    auto* boxLayout = new QHBoxLayout(searchBox);
    boxLayout->setContentsMargins(10, 0, 4, 0);
    _search = new QLineEdit(searchBox);
    _search->setFrame(false);
    _search->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* searchButton = new QToolButton(searchBox);
    searchButton->setAutoRaise(true);
    searchButton->setIcon(QIcon(QStringLiteral(":/assets/images/canvas/ic_search.png")));
    searchButton->setIconSize(QSize(18, 18));
    boxLayout->addWidget(_search, 1);
    boxLayout->addWidget(searchButton);
    searchBox->setFixedHeight(36);
    auto styleBox = [searchBox](bool focused) {
        searchBox->setStyleSheet(QStringLiteral("#fontSearchBox { border: 1px solid %1; border-radius: 18px; background: white; }")
                                     .arg(focused ? kLightThemeData().primaryColor.name() : QStringLiteral("#D9DCE0")));
    };
    styleBox(false);
    FontDisplayController* c = _state->controller();
    c->setSearchField(_search);
    c->onInit();
    connect(&c->searchFocused, &RxBase::changed, searchBox, [c, styleBox] { styleBox(c->searchFocused()); });
    connect(_search, &QLineEdit::textChanged, this, [this] { _state->controller()->submitSearch(_state->currentTab()); });
    connect(_search, &QLineEdit::returnPressed, this, [this] { _state->controller()->submitSearch(_state->currentTab()); });
    connect(searchButton, &QToolButton::clicked, this, [this] { _state->controller()->submitSearch(_state->currentTab()); });
    searchRow->addWidget(searchBox, 2);
    CustomDropdownMenu<SelectValue>::Options options;
    options.buttonWidth = 140;
    options.buttonHeight = 36;
    auto* dropdown = new CustomDropdownMenu<SelectValue>(
        c->languages[size_t(c->selectedLanguage())], c->languages,
        [this](const SelectValue& v) { _state->controller()->handleSelectedLanguage(v); }, options, this);
    _language = dropdown;
    connect(&c->selectedLanguage, &RxBase::changed, dropdown,
            [dropdown, c] { dropdown->setValue(c->languages[size_t(c->selectedLanguage())]); });
    searchRow->addWidget(dropdown, 1);
    _column->addLayout(searchRow);

    // The signal reports later changes only, so the first content is built by a direct call.
    connect(&_state->currentTab, &RxBase::changed, this, [this] { showTab(); });
    showTab();
    resize(kWidth, kHeight);
    QPointer<FontDisplayController> ready = c;
    // onReady dispatches the font-select session once control is back in the event loop, after the
    // constructor has finished. The guarded pointer covers a controller deleted before that.
    QTimer::singleShot(0, this, [ready] {
        if (ready) ready->onReady();
    });
}

FontDisplayWidget::~FontDisplayWidget() {
    // The tab content removes its own controller before the panel's state goes.
    delete _content;
    _content = nullptr;
    // Called here because the state is a child object, which Qt would otherwise delete only in the
    // base class destructor.
    _state->dispose();
}

void FontDisplayWidget::showTab() {
    const int tab = _state->currentTab();
    // The old content goes before the new one is made, so what it unregisters on deletion cannot
    // hit the controller of its successor. On the first call the pointer is null and the delete
    // does nothing.
    delete _content;
    if (tab == 1) _content = new FontSystemWidget(this);
    else if (tab == 2) _content = new FontCollectedWidget(this);
    else _content = new FontPickerView(this);
    _column->addWidget(_content, 1);
    // Only tab 0 passes a language to its search, so the filter is hidden on the others.
    _language->setVisible(tab == 0);
    for (int i = 0; i < 3; ++i) {
        _segments[i]->setIndex(tab);
        _segments[i]->setColor(i == tab ? QColor(Qt::white) : QColor(0xF2, 0xF3, 0xF5));
        _tabButtons[i]->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-weight: %2; }")
                                          .arg(i == tab ? QStringLiteral("#33393F") : QStringLiteral("#92979E"))
                                          .arg(i == tab ? 600 : 400));
    }
    layoutTabs();
}

void FontDisplayWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutTabs();
}

void FontDisplayWidget::layoutTabs() {
    const int r = int(RoundShapeWidget::kRadius);
    const int w = _tabRow->width();
    for (int i = 0; i < 3; ++i) {
        // Both edges are computed from the full width, so rounding leaves no gap: a row 100 wide
        // splits at 0, 33, 66 and 100, giving widths 33, 33 and 34.
        const int left = i * w / 3, right = (i + 1) * w / 3;
        // Each segment reaches r beyond its third on both sides, and the button starts at r inside
        // it, so the clickable part is exactly the third. Neighbouring segments overlap, and the
        // row clips the outer ends.
        _segments[i]->setGeometry(left - r, 0, right - left + 2 * r, _tabRow->height());
        _tabButtons[i]->setGeometry(r, 0, right - left, _tabRow->height());
    }
}
