// The pressed-key set: keys come up under what they went down as, told by their physical key.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/hardware_keyboard.h"

namespace keyboard_test {

struct Step {
    bool down;
    int key;
    quint32 scanCode;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    QSet<int> held;
};

TEST(HardwareKeyboard, KeysComeUpUnderWhatTheyWentDownAs) {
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
    keys.handle(QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, 82, 0, 0));
    keys.handle(QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, 20, 0, 0));
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Minus | int(Qt::KeypadModifier), Qt::Key_Minus}))
        << "the keypad's minus is a key of its own";
    keys.handle(QKeyEvent(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, 20, 0, 0, QString(), true));
    EXPECT_TRUE(keys.isPressed(Qt::Key_Minus)) << "an auto-repeat release is no release";
    keys.handle(QKeyEvent(QEvent::KeyRelease, Qt::Key_Minus, Qt::KeypadModifier, 82, 0, 0));
    EXPECT_EQ(keys.logicalKeysPressed(), QSet<int>({Qt::Key_Minus}));
    keys.clear();
    EXPECT_TRUE(keys.logicalKeysPressed().isEmpty());
}

}  // namespace keyboard_test
