#pragma once
// The application's icon font "iconfont" (assets/fonts/iconfont.ttf, built by
// scripts/make-iconfont.py from scripts/iconfont/): small control icons are its glyphs, chosen by
// code point. A screen that needs a new icon adds its SVG source and its code point here.
#include <QFont>
#include <QString>
#include <vector>

namespace IconFont {

inline constexpr const char* kFamily = "iconfont";

// Code points of the glyphs the font holds.
enum CodePoint : char16_t {
    close = 0xE66C,
    minimise = 0xE66D,  // also the stepper's minus
    plus = 0xE689,      // 59017
    checkedBox = 0xE6A9,
    uncheckedBox = 0xE6AA,
    passwordHidden = 0xE641,
    passwordShown = 0xE640,
    dropArrowClosed = 0xE65F,  // 58975
    dropArrowOpen = 0xE661,    // 58977
    eyedropper = 0xE68B,
    lockOn = 0xE678,   // 59000
    lockOff = 0xE679,  // 59001
    help = 0xE655,     // 58965
    library = 0xE64B,  // the library tab, unselected
    mySpace = 0xE64A,  // the my-space tab, unselected
    productionTask = 0xE6D5,
    starOutline = 0xE634,  // a font that is not a favourite
    starFilled = 0xE6A2,   // a favourite font
    back = 0xE651,     // 58961
    warning = 0xE6C7,  // 59079
    refresh = 0xE63D,  // 58941; also the task list's resume action
    layersClose = 0xE645,
    arrowRight = 0xE662,
    folderClosed = 0xE66E,
    folderOpen = 0xE66F,
    printThenCutWarning = 0xE6C5,
    quitQuestion = 0xE6C6,  // 59078
    // The top tool bar.
    toolNew = 0xE658,         // 58968
    toolSave = 0xE65C,        // 58972
    toolUndo = 0xE65B,        // 58971
    toolRedo = 0xE656,        // 58966
    toolSelectAll = 0xE659,   // 58969
    toolSelectMove = 0xE65A,  // 58970
    toolEditPoints = 0xE65D,  // 58973
    toolFlip = 0xE663,        // 58979
    toolAlign = 0xE669,       // 58985
    toolArrange = 0xE64C,     // 58956
    toolCombine = 0xE638,     // 58936
    dropDown = 0xE68A,        // 59018
    // The tool menus' rows.
    combineUnite = 0xE63C,            // 58940
    combineSubtract = 0xE637,         // 58935
    combineSubtractOverlap = 0xE63A,  // 58938
    combineSlice = 0xE63B,            // 58939
    combineRemoveCrossover = 0xE636,  // 58934
    combineSplit = 0xE639,            // 58937
    arrangeTop = 0xE64E,              // 58958
    arrangeDown = 0xE64F,             // 58959
    arrangeBottom = 0xE64D,           // 58957
    flipVertical = 0xE664,            // 58980
    alignRight = 0xE666,              // 58982
    alignTop = 0xE667,                // 58983
    alignBottom = 0xE668,             // 58984
    alignCenterHorizontal = 0xE665,   // 58981
    alignCenterVertical = 0xE66A,     // 58986
    textLeft = 0xE670,                // 58992
    textCenter = 0xE673,              // 58995
    textRight = 0xE672,               // 58994
    // The task list.
    taskDelete = 0xE674,
    taskStart = 0xE68D,
    taskPause = 0xE68C,
    // The device connection screens.
    machine = 0xE6AB,       // 59051
    connectedCheck = 0xE649,  // 58953
    searchDevice = 0xE6AE,  // 59054
    stepBack = 0xE660,      // 58976
    usb = 0xE648,
    bluetooth = 0xE6AD,
    autorenew = 0xE863,  // the searching panel's circular arrows
    // The user menu.
    edit = 0xE646,
    newFolder = 0xE6B9,  // 59065
    // The image edit page's tools.
    magicWand = 0xE6AF,     // 59055
    boxSelection = 0xE6B0,  // 59056
    eraser = 0xE6B1,        // 59057
    // The left tool bar's shape popups and the contour-offset button.
    shapeBanner2 = 0xE692,   // 59026
    shapeHeart = 0xE693,     // 59027
    shapeLine = 0xE694,      // 59028
    shapeHexagon = 0xE695,   // 59029
    shapeRect = 0xE696,      // 59030
    shapeTriangle = 0xE697,  // 59031
    shapeDiamond = 0xE698,   // 59032
    shapeStar = 0xE699,      // 59033
    shapeBanner1 = 0xE69A,   // 59034
    shapeCircle = 0xE69B,    // 59035
    shapeOval = 0xE69C,      // 59036
    shapeArch = 0xE69D,      // 59037
    toolOffset = 0xE653,     // 58963
    // The material library.
    gridMoreColumns = 0xE67A,   // the column toggle while the grid shows more columns
    gridFewerColumns = 0xE67B,
    designTypeVector = 0xE68F,  // 59023, design type 1
    designTypeLayers = 0xE690,  // 59024, design type 4
    designTypePicture = 0xE691, // 59025, design type 2
    // The cloud space's libraries.
    spaceDesigns = 0xE677,   // 58999, saved designs
    spaceAiImages = 0xE647,  // 58951, saved AI pictures
};

// Every code point above.
const std::vector<char16_t>& codePoints();

// The font at a pixel size (registered at start-up with the other bundled fonts).
QFont font(double pixelSize);

// The one-character text that shows a glyph.
inline QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }

}  // namespace IconFont
