#pragma once
// The main window's menu actions; the index is the value's position, which the main window's item
// handler switches on. Kept in core because the shortcut table makes `fileQuit` events.
enum class CommonToolAction {
    fileNew,
    fileImport,
    fileSave,
    fileQuit,
    deviceConnect,
    deviceOta,
    deviceCalibration,
    deviceReset,
    deviceNewProductTest,
    helpGuideDoc,
    helpGuideVideo,
    helpGuideFunction,
    helpShotCut,
    helpAbout,
};
