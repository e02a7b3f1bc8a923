// The pressed-key set: keys come up under what they went down as, told by their physical key, and
// the modifier keys follow what the keyboard says when they are settled.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <optional>
#include <vector>

#include "platform/hardware_keyboard.h"

namespace keyboard_test {

// Replays scripted key presses and releases on a HardwareKeyboard and compares the logical keys it
// then reports as held. Plain steps go through press and release, while one test feeds whole Qt
// key events through handle. The settling tests also give the keyboard a callback that reports the
// modifiers now down, and check how settleModifiers corrects a set that missed some events.
struct Step {
    bool down;
    int key;
    // 0 means the event names no physical key. Such a release is matched by its logical key, as C
    // going down with 54 and up with 0 shows.
    quint32 scanCode;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    QSet<int> held;
};

TEST(HardwareKeyboard, KeysComeUpUnderWhatTheyWentDownAs) {
    // In the first case scan code 35 went down as }, so its release removes } although the event
    // says ]; matching by logical key would leave } held. With two Shift keys, 62 going up still
    // leaves 50 down, so Shift stays.
    const Case cases[] = {
        {"shift let go first: ] comes up as ] but } went down",
         {{true, Qt::Key_Shift, 50}, {true, Qt::Key_BraceRight, 35}, {false, Qt::Key_Shift, 50},
          {false, Qt::Key_BracketRight, 35}},
         {}},
        {"left and right shift: letting one go keeps Shift",
         {{true, Qt::Key_Shift, 50}, {true, Qt::Key_Shift, 62}, {false, Qt::Key_Shift, 62}},
         {Qt::Key_Shift}},
        {"no scan codes: the key itself", {{true, Qt::Key_A, 0}, {true, Qt::Key_B, 0}, {false, Qt::Key_A, 0}},
         {Qt::Key_B}},
        {"down with a scan code, up without one", {{true, Qt::Key_C, 54}, {false, Qt::Key_C, 0}}, {}},
        {"an unknown physical key going up drops its logical key",
         {{true, Qt::Key_D, 40}, {false, Qt::Key_D, 99}}, {}},
    };
    for (const Case& c : cases) {
        HardwareKeyboard keys;
        for (const Step& s : c.steps) {
            if (s.down) keys.press(s.key, s.scanCode);
            else keys.release(s.key, s.scanCode);
        }
        EXPECT_EQ(keys.logicalKeysPressed(), c.held) << c.name;
    }
}

TEST(HardwareKeyboard, KeyEventsFeedItAndRepeatsChangeNothing) {
    HardwareKeyboard keys;
    // The keypad flag is part of the logical key kept, so scan codes 82 and 20 give two entries
    // for the same Qt::Key_Minus.
    keys.handle(QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, 82, 0, 0));
    keys.handle(QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, 20, 0, 0));
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Minus | int(Qt::KeypadModifier), Qt::Key_Minus}))
        << "the keypad's minus is a key of its own";
    // The last argument marks the release as auto-repeat: the key is still down, so removing it
    // here would lose a held key.
    keys.handle(QKeyEvent(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, 20, 0, 0, QString(), true));
    EXPECT_TRUE(keys.isPressed(Qt::Key_Minus)) << "an auto-repeat release is no release";
    keys.handle(QKeyEvent(QEvent::KeyRelease, Qt::Key_Minus, Qt::KeypadModifier, 82, 0, 0));
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Minus}));
    keys.clear();
    EXPECT_TRUE(keys.logicalKeysPressed().isEmpty());
}

struct SettleCase {
    const char* name;
    std::vector<Step> pressed;
    std::optional<Qt::KeyboardModifiers> keyboardSays;  // none: a keyboard driven by hand
    // The key settleModifiers leaves as it is, whatever the keyboard says; 0 exempts none.
    int except;
    QSet<int> held;
};

TEST(HardwareKeyboard, SettlingMakesTheModifiersWhatTheKeyboardSays) {
    constexpr int kKeypadMinus = Qt::Key_Minus | int(Qt::KeypadModifier);
    const SettleCase cases[] = {
        {"Ctrl let go unseen is dropped, S cannot be told",
         {{true, Qt::Key_Control, 37}, {true, Qt::Key_S, 39}}, Qt::NoModifier, 0, {Qt::Key_S}},
        {"Ctrl held unseen is taken in", {{true, Qt::Key_I, 31}}, Qt::ControlModifier, 0,
         {Qt::Key_Control, Qt::Key_I}},
        {"all four modifiers at once",
         {{true, Qt::Key_Shift, 50}, {true, Qt::Key_Control, 37}, {true, Qt::Key_Alt, 64}, {true, Qt::Key_Meta, 133}},
         Qt::ShiftModifier | Qt::MetaModifier, 0, {Qt::Key_Shift, Qt::Key_Meta}},
        {"both Shift keys go with the flag", {{true, Qt::Key_Shift, 50}, {true, Qt::Key_Shift, 62}}, Qt::NoModifier, 0,
         {}},
        {"a modifier key's own event decides for it", {{true, Qt::Key_Control, 37}}, Qt::NoModifier, Qt::Key_Control,
         {Qt::Key_Control}},
        {"the keypad flag is no key", {{true, kKeypadMinus, 82}}, Qt::KeypadModifier, 0, {kKeypadMinus}},
        {"nothing to ask: the set stands", {{true, Qt::Key_Control, 37}}, std::nullopt, 0, {Qt::Key_Control}},
    };
    for (const SettleCase& c : cases) {
        // With a callback, settling sees the case's fixed flags; with nullptr there is nothing to
        // compare with, so the set must survive unchanged.
        HardwareKeyboard keys = c.keyboardSays ? HardwareKeyboard([says = *c.keyboardSays] { return says; })
                                               : HardwareKeyboard(nullptr);
        for (const Step& s : c.pressed) keys.press(s.key, s.scanCode);
        keys.settleModifiers(c.except);
        EXPECT_EQ(keys.logicalKeysPressed(), c.held) << c.name;
    }
}

TEST(HardwareKeyboard, ADroppedModifierGoingUpLaterChangesNothing) {
    // Captured by reference, so each assignment below changes what the keyboard answers at the
    // next settling.
    Qt::KeyboardModifiers says = Qt::ControlModifier;
    HardwareKeyboard keys([&says] { return says; });
    keys.press(Qt::Key_Control, 37);
    says = Qt::NoModifier;
    keys.settleModifiers();
    keys.press(Qt::Key_Z, 52);
    // Settling has already removed Control, so this late release must find nothing to drop and
    // leave Z alone.
    keys.release(Qt::Key_Control, 37);
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Z}));
    // Taken in without a scan code, it still comes up under its physical key.
    says = Qt::ShiftModifier;
    keys.settleModifiers();
    keys.release(Qt::Key_Shift, 50);
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Z}));
}

}  // namespace keyboard_test
