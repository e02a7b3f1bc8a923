/*
 * Supplies a list of icon code points and the font that draws them. A caller pairs font() with the
 * text from glyph(); both are needed, as the code points mean nothing in an ordinary text font.
 */
#include "theme/icon_font.h"

#include "theme/theme_data.h"

// The vector is built on the first call and lives until the process ends, so callers may keep the
// reference. It is not sorted by value: close (0xE66C) stands before passwordHidden (0xE641), so a
// binary search would fail. A code point added to the enum reaches users of this list once it is
// named here as well.
const std::vector<char16_t>& IconFont::codePoints() {
    static const std::vector<char16_t> all = {close,         minimise,        plus,          checkedBox, uncheckedBox,
                                              passwordHidden, passwordShown,   dropArrowClosed, dropArrowOpen,
                                              eyedropper,    lockOn,          lockOff,       help,
                                              library,       mySpace,         productionTask,
                                              back,          warning,         refresh,
                                              layersClose,   arrowRight,      folderClosed,  folderOpen,
                                              printThenCutWarning, quitQuestion,
                                              toolNew,       toolSave,        toolUndo,      toolRedo,
                                              toolSelectAll, toolSelectMove,  toolEditPoints, toolFlip,
                                              toolAlign,     toolArrange,     toolCombine,   dropDown,
                                              taskDelete,    taskStart,       taskPause,
                                              machine,       connectedCheck,  searchDevice,  stepBack,
                                              usb,           bluetooth,       autorenew,
                                              combineUnite,  combineSubtract, combineSubtractOverlap, combineSlice,
                                              combineRemoveCrossover, combineSplit, arrangeTop, arrangeDown,
                                              arrangeBottom, flipVertical,    alignRight,    alignTop,
                                              alignBottom,   alignCenterHorizontal, alignCenterVertical,
                                              textLeft,      textCenter,      textRight,     edit,
                                              newFolder,
                                              shapeBanner2,  shapeHeart,      shapeLine,     shapeHexagon,
                                              shapeRect,     shapeTriangle,   shapeDiamond,  shapeStar,
                                              shapeBanner1,  shapeCircle,     shapeOval,     shapeArch,
                                              toolOffset,
                                              gridMoreColumns, gridFewerColumns, designTypeVector,
                                              designTypeLayers, designTypePicture,
                                              spaceDesigns,  spaceAiImages};
    return all;
}

// Registering first makes the family known even if an icon is asked for before start-up has done
// so; repeated calls return at once.
QFont IconFont::font(double pixelSize) {
    AppFonts::registerApplicationFonts();
    QFont f(QString::fromLatin1(kFamily));
    // Qt rejects pixel sizes of 0 or less, so the rounded size is held to at least 1: 13.5 becomes
    // 14 and 0.3 becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // The glyphs sit in Unicode's private use area, where another font may hold an unrelated
    // picture. Without merging, Qt does not borrow a missing glyph from such a font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}
