#pragma once
// The settings dialog's controller: the interface language and the display unit as stored, the
// ones picked in the dialog, and the save: the choice goes to the user's cloud profile, then, whatever
// the answer, into the preferences, the boards' unit and the interface language. A "200" answer
// closes the dialog one second later.
#include <QPointer>
#include <functional>
#include <vector>

#include "core/graphic/common/size_unit.h"
#include "foundation/utils/language_utils.h"
#include "platform/screen_controller.h"

class TickerTimer;

class SetController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kSetViewPage = QStringLiteral("setViewPage");
    static constexpr int kCloseDelayMs = 1000;
    static constexpr const char* kUnitKey = "local_selected_sizeUnit_key";

    explicit SetController(QObject* parent = nullptr);

    void onInit() override;
    void onClose() override;
    // Reads the stored unit and language.
    void initSetData();
    void changedLanguage(const Locale& locale);
    void changedUnit(SizeUnit unit);
    // `done` when the answer has been handled (or at once when nothing was sent).
    void saveSet(std::function<void()> done = {});

    bool isSaving = false;
    Locale currentLocale;
    Locale newLocale;
    std::vector<Locale> localeList;
    SizeUnit currentUnit = SizeUnit::inch;
    SizeUnit selectedUnit = SizeUnit::inch;
    std::vector<SizeUnit> unitList{SizeUnit::inch, SizeUnit::mm};

    // Closes the dialog (the view sets it: back one route).
    std::function<void()> closeDialog;

private:
    void applyLocally();
    TickerTimer* _closeTimer = nullptr;
};
