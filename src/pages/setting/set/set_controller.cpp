/*
 * Holds the language and unit as two pairs, the current one and the one picked, and saves the
 * difference. initSetData fills both pairs and has to run before the view reads them; a pick then
 * changes its own half and updates the page. saveSet compares the pairs, posts the picked values,
 * and lets applyLocally carry them into the preferences and the running program once the answer is
 * in. isSaving blocks a second request from the first post until a failure or the delayed close.
 */
#include "pages/setting/set/set_controller.h"

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "platform/event_bus.h"
#include "platform/ticker.h"
#include "widgets/easy_loading/easy_loading.h"

SetController::SetController(QObject* parent) : ScreenController(parent), localeList(LanguageUtils::localeList()) {}

void SetController::onInit() { initSetData(); }

void SetController::onClose() {
    // Cancels a pending delayed close, so closeDialog is not called for a dialog already gone. The
    // timer is null until a first "200" answer.
    if (_closeTimer) _closeTimer->stop();
}

void SetController::initSetData() {
    Preferences* prefs = GlobalInstance::instance().preferences();
    // Missing preferences, a missing entry and an unknown name all end as inch.
    const QString unit = prefs ? prefs->getString(QString::fromLatin1(kUnitKey)).value_or(QString()) : QString();
    if (unit == QLatin1String("mm")) currentUnit = SizeUnit::mm;
    else if (unit == QLatin1String("cm")) currentUnit = SizeUnit::cm;
    else if (unit == QLatin1String("px")) currentUnit = SizeUnit::px;
    else currentUnit = SizeUnit::inch;
    // Picked and current start equal, which is how saveSet recognises that nothing was changed.
    selectedUnit = currentUnit;
    const QString code = prefs ? prefs->getString(QString::fromLatin1(LanguageUtils::kLanguageKey)).value_or(QStringLiteral("en"))
                               : QStringLiteral("en");
    currentLocale = LanguageUtils::getLanguage(code);
    newLocale = currentLocale;
}

void SetController::changedLanguage(const Locale& locale) {
    newLocale = locale;
    update({kSetViewPage});
}

void SetController::changedUnit(SizeUnit unit) {
    selectedUnit = unit;
    update({kSetViewPage});
}

void SetController::saveSet(std::function<void()> done) {
    if (selectedUnit == currentUnit && newLocale == currentLocale) {
        if (closeDialog) closeDialog();
        if (done) done();
        return;
    }
    // Also reached during the second between a "200" answer and the close; the caller still gets
    // its done, but nothing is posted.
    if (isSaving) {
        if (done) done();
        return;
    }
    isSaving = true;
    nlohmann::ordered_json body;
    body["language"] = newLocale.languageCode.toStdString();
    body["unit"] = SizeUnitExt::name(selectedUnit).toStdString();
    HttpClient::instance().post(HttpApi::set_user_config(), body, this, [this, done = std::move(done)](HttpResult r) {
        QString code;
        std::optional<QString> msg;
        r.decode([&](const auto& j) {
            code = json_read::alwaysText(j, "code");
            msg = json_read::text(j, "msg");
        });
        if (!r.ok) {
            isSaving = false;
            Log::e(this, r.message);
        } else if (code == QLatin1String("200")) {
            // Made once and reused by later saves. isSaving is cleared in the callback and not
            // here, so a press during the delay cannot post again.
            if (!_closeTimer) _closeTimer = new TickerTimer(this);
            _closeTimer->start(kCloseDelayMs, [this] {
                isSaving = false;
                if (closeDialog) closeDialog();
            });
            UserInfoManager::instance().clearCurrentUserInfo();
            UserInfoManager::instance().getUserInfo();
        } else {
            isSaving = false;
            EasyLoading::showError(msg.value_or(StringExt::localString(QStringLiteral("SAVE_FAILED"))));
        }
        // Runs after each of the three outcomes and before done, so done already sees the applied
        // choice. After a "200" the dialog is still open at this point, as the close waits on the
        // timer.
        applyLocally();
        if (done) done();
    });
}

void SetController::applyLocally() {
    Preferences* prefs = GlobalInstance::instance().preferences();
    // With inch stored and mm picked, the name of mm is written and the event sent; without
    // preferences the event still goes out.
    if (selectedUnit != currentUnit) {
        if (prefs) prefs->setString(QString::fromLatin1(kUnitKey), SizeUnitExt::name(selectedUnit));
        EventDispatcher::dispatch(UpdateSizeUnitEvent(selectedUnit));
        // currentUnit stays: a later press with the same unit sends the choice again.
    }
    if (newLocale != currentLocale) {
        // Country names come in the interface language.
        UserInfoManager::instance().clearCountryInfo();
        // The switch is announced here at once; the manager announces again only when the newer
        // file it fetches replaces the texts.
        LocaleManager::instance().updateLocale(newLocale, {}, false);
        // Set before the event is fired, so a listener that asks this controller gets the new
        // language. It also keeps a repeated save from switching again.
        currentLocale = newLocale;
        if (prefs) prefs->setString(QString::fromLatin1(LanguageUtils::kLanguageKey), newLocale.languageCode);
        eventBus().fireNew<LocaleChangeEvent>(newLocale);
    }
}
