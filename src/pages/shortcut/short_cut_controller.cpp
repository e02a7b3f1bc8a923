/*
 * Builds the fixed table of shortcuts as groups of entries, with the key names for Windows and for
 * the Mac. Most entries are written once with the Windows names, and shortcutEntry() derives the
 * Mac names from them. The zoom entry is the exception, because it has two alternatives. The
 * finished table is handed out by reference, and its texts are translation keys and key names, not
 * translated words.
 */
#include "pages/shortcut/short_cut_controller.h"

namespace {
// One alternative on both platforms: `keys` with "Ctrl" shown as "Command" and "Alt" as "Option"
// on the Mac.
ShortCutEntry shortcutEntry(const char* action, QStringList keys) {
    // Works on a copy, so the Windows names stay as given. For example Ctrl, Shift, Z stays so for
    // Windows and becomes Command, Shift, Z for the Mac; names other than Ctrl and Alt pass
    // through unchanged.
    QStringList mac = keys;
    for (QString& shortcutKeys : mac) {
        if (shortcutKeys == QLatin1String("Ctrl")) shortcutKeys = QStringLiteral("Command");
        else if (shortcutKeys == QLatin1String("Alt")) shortcutKeys = QStringLiteral("Option");
    }
    return {QString::fromLatin1(action), {keys}, {mac}};
}
// Reads the names as UTF-8 because some of them are arrows, which Latin-1 cannot hold. The order
// given is kept.
QStringList shortcutKeys(std::initializer_list<const char*> names) {
    QStringList l;
    for (const char* n : names) l << QString::fromUtf8(n);
    return l;
}
}  // namespace

const QList<ShortCutGroup>& ShortCutController::SHORT_CUT_LIST() {
    static const QList<ShortCutGroup> list = [] {
        // Written out by hand because shortcutEntry() makes exactly one alternative per platform.
        // No renaming happens here, so the Mac list has to say Command itself.
        ShortCutEntry zoom{QStringLiteral("ENLARGE_OR_SHRINK_THE_CANVAS"),
                           {shortcutKeys({"Ctrl", "Scrolling up"}), shortcutKeys({"Down"})},
                           {shortcutKeys({"Command", "Scrolling up"}), shortcutKeys({"Down"})}};
        // The order of groups and entries is the order in which the dialog shows them.
        return QList<ShortCutGroup>{
            {QStringLiteral("BASIS"),
             {shortcutEntry("CREATE_A_NEW_CANVAS", shortcutKeys({"Ctrl", "N"})), shortcutEntry("SAVE", shortcutKeys({"Ctrl", "S"})),
              shortcutEntry("UPLOAD", shortcutKeys({"Ctrl", "I"})), shortcutEntry("SELECT_ALL", shortcutKeys({"Ctrl", "A"})),
              shortcutEntry("SHEAR", shortcutKeys({"Ctrl", "X"})), shortcutEntry("COPY", shortcutKeys({"Ctrl", "C"})), shortcutEntry("DELETE", shortcutKeys({"Del"})),
              shortcutEntry("UNDO", shortcutKeys({"Ctrl", "Z"})), shortcutEntry("REDO", shortcutKeys({"Ctrl", "Shift", "Z"}))}},
            {QStringLiteral("CANVAS"),
             {zoom, shortcutEntry("SHRINK_CANVAS", shortcutKeys({"Ctrl", "-"})), shortcutEntry("ENLARGE_CANVAS", shortcutKeys({"Ctrl", "+"}))}},
            {QStringLiteral("TOOL"),
             {shortcutEntry("DIRECT_SELECTION", shortcutKeys({"V"})), shortcutEntry("EDIT_POINTS", shortcutKeys({"A"})), shortcutEntry("RECTANGLE", shortcutKeys({"R"})),
              shortcutEntry("CIRCULAR", shortcutKeys({"C"})), shortcutEntry("STRAIGHT_LINE", shortcutKeys({"L"})), shortcutEntry("TEXT", shortcutKeys({"T"})),
              shortcutEntry("DRAWING_FUNCTION_PEN", shortcutKeys({"P"})), shortcutEntry("PERFECT_CIRCLE", shortcutKeys({"C", "Shift"})),
              shortcutEntry("SQUARE", shortcutKeys({"R", "Shift"}))}},
            {QStringLiteral("LAYER_EDITING"),
             {shortcutEntry("BRING_TO_FRONT", shortcutKeys({"Ctrl", "Shift", "]"})), shortcutEntry("BRING_FORWARD_UP", shortcutKeys({"Ctrl", "]"})),
              shortcutEntry("SEND_BACKWARD_DOWN", shortcutKeys({"Ctrl", "["})), shortcutEntry("SEND_TO_BACK", shortcutKeys({"Ctrl", "Shift", "["})),
              shortcutEntry("GROUP", shortcutKeys({"Ctrl", "G"})), shortcutEntry("UNGROUP", shortcutKeys({"Ctrl", "Shift", "G"})),
              shortcutEntry("MOBILE_REPLICATION", shortcutKeys({"Alt", "Click"})), shortcutEntry("MOVE_UP", shortcutKeys({"↑"})),
              shortcutEntry("MOVE_DOWN", shortcutKeys({"↓"})), shortcutEntry("MOVE_LEFT", shortcutKeys({"←"})), shortcutEntry("MOVE_RIGHT", shortcutKeys({"→"})),
              shortcutEntry("LARGE_INCREMENTAL_MOVEMENT", shortcutKeys({"Shift", "↑", "→", "↓", "←"}))}},
        };
    }();
    // The table is a function-local static, so the reference stays valid after the call and later
    // calls skip the building.
    return list;
}
