/*
 * Turns the typed text and the picked language into search calls on whichever controller lists the
 * fonts of the current tab. submitSearch chooses the target from the tab number, and the target is
 * looked up at the moment of the call, so a search for a tab whose controller is not registered
 * does nothing. A language choice is stored first and then searched, and index 0 of `languages`
 * stands for no filter. Focus changes of the field reach `searchFocused` through an event filter.
 */
#include "pages/canvas_design/font_display_widget/font_display_controller.h"

#include <QEvent>
#include <QLineEdit>
#include <memory>

#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"

namespace {
SelectValue fontLanguageEntry(const QString& shown, const QString& locale) {
    SelectValue v;
    v.value = shown;
    v.locale = locale;
    return v;
}
}  // namespace

FontDisplayController::FontDisplayController(QObject* parent) : ScreenController(parent) {
    // The position matters: index 0 is the unfiltered choice, and its text comes from the
    // localisation, so the code tests the index rather than the text.
    languages = {fontLanguageEntry(StringExt::localString(QStringLiteral("FONT_FILTER")), QStringLiteral("all")),
                 fontLanguageEntry(QStringLiteral("简体中文"), QStringLiteral("zh")),
                 fontLanguageEntry(QStringLiteral("English"), QStringLiteral("en")),
                 fontLanguageEntry(QStringLiteral("Deutsch"), QStringLiteral("de")),
                 fontLanguageEntry(QStringLiteral("Español"), QStringLiteral("es")),
                 fontLanguageEntry(QStringLiteral("Français"), QStringLiteral("fr")),
                 fontLanguageEntry(QStringLiteral("Italiano"), QStringLiteral("it")),
                 fontLanguageEntry(QStringLiteral("한국어"), QStringLiteral("ko"))};
}

void FontDisplayController::onInit() {
    if (_field) _field->installEventFilter(this);
}

void FontDisplayController::onReady() {
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<TextFontSelectSession>()));
}

void FontDisplayController::setSearchField(QLineEdit* field) {
    _field = field;
    // Qt keeps one entry per filter object, so installing it here and again in onInit does not
    // deliver events twice.
    if (_field) _field->installEventFilter(this);
}

QString FontDisplayController::searchText() const { return _field ? _field->text() : QString(); }

bool FontDisplayController::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _field && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        searchFocused.set(e->type() == QEvent::FocusIn);
    return ScreenController::eventFilter(watched, e);
}

void FontDisplayController::submitSearch(int tab) {
    if (tab == 1) searchSystem();
    else if (tab == 2) searchCollect();
    else search(selectedLanguage() != 0 ? std::optional<QString>(languages[size_t(selectedLanguage())].value) : std::nullopt);
}

void FontDisplayController::search(const std::optional<QString>& language) {
    if (auto* c = ControllerRegistry::instance().find<FontPickerController>(QString::fromLatin1(FontPickerController::kPickerTag)))
        c->filterSearch(searchText(), language);
}

void FontDisplayController::searchCollect() {
    if (auto* c = ControllerRegistry::instance().find<FontPickerController>(QString::fromLatin1(FontPickerController::kCollectTag)))
        c->filterCollectSearch(searchText());
}

void FontDisplayController::searchSystem() {
    if (auto* c = FontSystemController::registered()) c->filterSearch(searchText());
}

void FontDisplayController::handleSelectedLanguage(const SelectValue& value) {
    int index = -1;
    // The match is on the shown text. Picking "Deutsch" gives index 3, and search then receives
    // "Deutsch", not the locale "de"; a text that is not in the table leaves the selection and the
    // list alone.
    for (size_t i = 0; i < languages.size(); ++i) {
        if (languages[i].value == value.value) {
            index = int(i);
            break;
        }
    }
    if (index < 0) return;
    selectedLanguage.set(index);
    search(index != 0 ? std::optional<QString>(value.value) : std::nullopt);
}
